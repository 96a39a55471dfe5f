#pragma once
#include "platform/services/analytics.hpp"
#include "platform/services/preference_store.hpp"
#include "platform/trace.hpp"

namespace qv {

// Called after each write has reached the store, e.g. to copy the files somewhere safer.
using AfterStoreWrite = void (*)();

// Puts every preference write into the trace, then passes it on.
class TracedPreferenceStore : public PreferenceStore {
  public:
    TracedPreferenceStore(PreferenceStore& inner, Trace& trace) : inner_(inner), trace_(trace) {}
    void setAfterWrite(AfterStoreWrite after) { after_ = after; }
    std::int32_t getInt(std::string_view key, std::int32_t d) override {
        return inner_.getInt(key, d);
    }
    void setInt(std::string_view key, std::int32_t value) override {
        inner_.setInt(key, value);
        if (after_) after_();
        trace_.event("pref").field("key", key).field("value", std::int64_t(value));
    }
    std::string getString(std::string_view key, std::string_view d) override {
        return inner_.getString(key, d);
    }
    void setString(std::string_view key, std::string_view value) override {
        inner_.setString(key, value);
        if (after_) after_();
        trace_.event("pref").field("key", key).field("value", value);
    }
    bool hasKey(std::string_view key) override { return inner_.hasKey(key); }
    std::vector<PrefEntry> snapshot() override { return inner_.snapshot(); }
    bool keepsWrites() const override { return inner_.keepsWrites(); }

  private:
    PreferenceStore& inner_;
    Trace& trace_;
    AfterStoreWrite after_ = nullptr;
};

// Puts every custom analytics event into the trace, then passes it on.
class TracedAnalytics : public Analytics {
  public:
    TracedAnalytics(Analytics& inner, Trace& trace) : inner_(inner), trace_(trace) {}
    void setAfterWrite(AfterStoreWrite after) { after_ = after; }
    void customEvent(std::string_view name) override {
        inner_.customEvent(name);
        if (after_) after_();
        trace_.event("analytics").field("name", name);
    }

  private:
    Analytics& inner_;
    Trace& trace_;
    AfterStoreWrite after_ = nullptr;
};

}  // namespace qv
