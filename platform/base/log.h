#pragma once
// Plain-text logging to standard error (which the app redirects to its log file).
// Never pass a secret (password, login token, key, code, session id) to these functions.
#include <string>

namespace base::log {

enum class Level { Debug, Info, Warning, Error };

void write(Level level, const std::string& tag, const std::string& message);
inline void debug(const std::string& tag, const std::string& message) { write(Level::Debug, tag, message); }
inline void info(const std::string& tag, const std::string& message) { write(Level::Info, tag, message); }
inline void warning(const std::string& tag, const std::string& message) { write(Level::Warning, tag, message); }
inline void error(const std::string& tag, const std::string& message) { write(Level::Error, tag, message); }

// Messages below this level are dropped (Info by default; KESTREL_LOG_LEVEL=debug shows all).
void setMinimumLevel(Level level);

}  // namespace base::log
