#pragma once
namespace qv {
class Session;
// Steps the session as fast as the CPU allows until it ends; returns the exit status.
int runHeadless(Session& session);
}  // namespace qv
