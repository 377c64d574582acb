#include "CServerLog.h"

#include "ServerText.h"

CServerLog::CServerLog()
    : sink([](const std::string& line) {
          std::fputs(line.c_str(), stderr);
          std::fputc('\n', stderr);
          std::fflush(stderr);
      }) {}

void CServerLog::Line(const std::string& text) {
    // A name or a chat line must not make one event look like two.
    const std::string line = "mivara-server: " + ServerText::Printable(text);
    std::scoped_lock lock(mutex);
    sink(line);
}

void CServerLog::Room(const std::string& room, const std::string& text) {
    Line("room " + room + ": " + text);
}
