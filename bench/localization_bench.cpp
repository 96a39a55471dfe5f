// The scene texts: loading the 24 compiled catalogs (what the worker does at launch, off the
// frame loop) and one translation (what a localized label does when it starts).
#include <benchmark/benchmark.h>

#include "localization/available_locales.hpp"
#include "platform/services/localization_settings.hpp"
#include "platform/services/log.hpp"

namespace {

qv::MemoryLog& log() {
    static qv::MemoryLog l;
    return l;
}

void LoadAllCatalogs(benchmark::State& state) {
    for (auto _ : state) {
        qv::LocalizationSettings settings(qv::availableLocales(), QV_BENCH_CATALOG_DIR,
                                          std::string(qv::sceneTextDomain), log());
        settings.finishInitializationNow();
        benchmark::DoNotOptimize(settings.lookup("ja", "Best"));
    }
}
BENCHMARK(LoadAllCatalogs)->Unit(benchmark::kMillisecond);

void TranslateOneLabel(benchmark::State& state) {
    qv::LocalizationSettings settings(qv::availableLocales(), QV_BENCH_CATALOG_DIR,
                                      std::string(qv::sceneTextDomain), log());
    settings.finishInitializationNow();
    settings.setSelectedLocale({"ta"});
    for (auto _ : state) benchmark::DoNotOptimize(settings.translate("Choose the music"));
}
BENCHMARK(TranslateOneLabel);

}  // namespace

BENCHMARK_MAIN();
