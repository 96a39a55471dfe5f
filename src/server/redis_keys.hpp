#pragma once
// Where RedisStore keeps what in Redis, and the Lua scripts that change several keys in one
// atomic step. Only the store's own files include this.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace qv::server::redis {

inline constexpr const char* kGroup = "verifiers";
inline constexpr const char* kStream = "qv:verify";

inline std::string boardKey(const std::string& statistic) {
    return "qv:board:" + statistic;
}
inline std::string playerKey(const std::string& id) {
    return "qv:player:" + id;
}
// Display names of every player in one hash. Each change counts up qv:names:version and notes
// the player in qv:names:changed at that count, so a server that holds the names reads only
// those changed since it last looked.
inline constexpr const char* kNames = "qv:names";
inline constexpr const char* kNamesVersion = "qv:names:version";
inline constexpr const char* kNamesChanged = "qv:names:changed";

// ARGV: player, name ('' removes it).
inline constexpr const char* kSetNameScript = R"lua(
local version = redis.call('INCR', 'qv:names:version')
if ARGV[2] == '' then
  redis.call('HDEL', 'qv:names', ARGV[1])
else
  redis.call('HSET', 'qv:names', ARGV[1], ARGV[2])
end
redis.call('ZADD', 'qv:names:changed', version, ARGV[1])
return version
)lua";
inline std::string submissionKey(const std::string& id) {
    return "qv:submission:" + id;
}
// The one submission of a player that waits for verification: its number and stream entry.
inline std::string waitingKey(const std::string& playerId) {
    return "qv:waiting:" + playerId;
}

// One atomic step: number the submission, note it as queued and put it on the stream.
inline constexpr const char* kEnqueueScript = R"lua(
local seq = redis.call('INCR', 'qv:seq')
redis.call('HSET', 'qv:submission:' .. seq, 'player_id', ARGV[1], 'statistic', ARGV[2],
  'value', ARGV[3], 'status', 'queued', 'reason', '')
local entry = redis.call('XADD', KEYS[1], '*', 'id', seq, 'player_id', ARGV[1],
  'statistic', ARGV[2], 'value', ARGV[3], 'recording', ARGV[4])
redis.call('HSET', 'qv:waiting:' .. ARGV[1], 'seq', seq, 'entry', entry)
return seq
)lua";

// One atomic step for a submission the service took in: the ticket's one use (kept until the
// ticket expires), the comparison with the player's best, the queue's bound, and the queue,
// where it replaces the player's waiting submission (qv:waiting:<player> names it).
// KEYS: board, stream. ARGV: player, statistic, value, recording, ticket id ('' for none),
// ticket expiry, most queued (0: no bound), the replaced one's reason.
inline constexpr const char* kSubmitScript = R"lua(
local ticketKey = 'qv:ticket:' .. ARGV[5]
if ARGV[5] ~= '' and redis.call('EXISTS', ticketKey) == 1 then return {'ticket_used'} end
local score = redis.call('ZSCORE', KEYS[1], ARGV[1])
if score then
  local best = math.floor(tonumber(score) / 4294967296)
  if best >= tonumber(ARGV[3]) then
    if ARGV[5] ~= '' then redis.call('SET', ticketKey, 'unchanged', 'EXAT', ARGV[6]) end
    return {'unchanged', tostring(best)}
  end
end
local waitingKey = 'qv:waiting:' .. ARGV[1]
local waiting = redis.call('HMGET', waitingKey, 'seq', 'entry')
local most = tonumber(ARGV[7])
if not waiting[1] and most > 0 and redis.call('XLEN', KEYS[2]) >= most then
  return {'queue_full'}
end
if waiting[1] then
  local old = 'qv:submission:' .. waiting[1]
  if redis.call('HGET', old, 'status') == 'queued' then
    redis.call('HSET', old, 'status', 'replaced', 'reason', ARGV[8])
  end
  redis.call('XDEL', KEYS[2], waiting[2])
end
local seq = redis.call('INCR', 'qv:seq')
redis.call('HSET', 'qv:submission:' .. seq, 'player_id', ARGV[1], 'statistic', ARGV[2],
  'value', ARGV[3], 'status', 'queued', 'reason', '')
local entry = redis.call('XADD', KEYS[2], '*', 'id', seq, 'player_id', ARGV[1],
  'statistic', ARGV[2], 'value', ARGV[3], 'recording', ARGV[4])
redis.call('HSET', waitingKey, 'seq', seq, 'entry', entry)
if ARGV[5] ~= '' then redis.call('SET', ticketKey, seq, 'EXAT', ARGV[6]) end
return {'queued', tostring(seq), waiting[1] or ''}
)lua";

// One atomic step for a sign-in: the player of a known secret; else the player of an install
// from before secrets, taken over once with its old custom id; else a new player (ARGV[3]),
// named by the install's public id when no other player has it.
// ARGV: secret digest, previous id ('' for none), new player id.
inline constexpr const char* kSignInScript = R"lua(
local secretKey = 'qv:secret:' .. ARGV[1]
local found = redis.call('GET', secretKey)
if found then return found end
if ARGV[2] ~= '' then
  local old = redis.call('GET', 'qv:custom:' .. ARGV[2])
  if old and redis.call('HEXISTS', 'qv:player:' .. old, 'secret') == 0 then
    redis.call('HSET', 'qv:player:' .. old, 'secret', ARGV[1])
    redis.call('SET', secretKey, old)
    return old
  end
end
local p = ARGV[3]
redis.call('HSET', 'qv:player:' .. p, 'secret', ARGV[1])
if ARGV[2] ~= '' and redis.call('SET', 'qv:custom:' .. ARGV[2], p, 'NX') then
  redis.call('HSET', 'qv:player:' .. p, 'custom_id', ARGV[2])
end
redis.call('SET', secretKey, p)
return p
)lua";

// One atomic step: a verified value goes onto the board if it beats the player's best, the
// verdict is written, and the stream entry is acknowledged and removed. A verdict already
// written stands (a verifier that comes back after its submission was reclaimed or put aside
// changes nothing), so repeating it changes nothing more. The player no longer has it waiting.
inline constexpr const char* kFinishScript = R"lua(
if redis.call('HGET', KEYS[4], 'seq') == ARGV[7] then redis.call('DEL', KEYS[4]) end
local current = redis.call('HGET', KEYS[2], 'status')
local status = current
if not current or current == 'queued' then
  status = ARGV[1]
  if status == 'accepted' then
    if redis.call('ZADD', KEYS[1], 'GT', 'CH', ARGV[2], ARGV[3]) == 0 then status = 'unchanged' end
  end
  redis.call('HSET', KEYS[2], 'status', status, 'reason', ARGV[4])
end
redis.call('XACK', KEYS[3], ARGV[5], ARGV[6])
redis.call('XDEL', KEYS[3], ARGV[6])
return status
)lua";

// A board member's score is value × 2^32 + (2^32 − 1 − seq): the value is its upper part.
inline std::int64_t valueOfScore(const std::string& score) {
    double d = std::strtod(score.c_str(), nullptr);
    return std::int64_t(std::floor(d / 4294967296.0));
}

}  // namespace qv::server::redis
