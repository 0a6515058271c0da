#pragma once

// Time-outs of the connection's commands, in ms.
namespace qx::connection {
inline constexpr int kSendTimeoutMs = 1000;
inline constexpr int kAnswerTimeoutMs = 60000;
inline constexpr int kLongAnswerTimeoutMs = 600000;  // "S:"
inline constexpr int kTransferTimeoutMs = 1800000;
}  // namespace qx::connection
