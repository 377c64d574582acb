#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// Starts other programs for the game: the user's browser for the help page and the online
// games page, and a fresh copy of the game itself. Programs are started directly with an
// argument vector, never through a shell, so no text of ours or of a web page can become a
// command. Every child is waited for on a small background thread, so none is left as a zombie.
// Any thread may call these.
class CProcessLauncher {
public:
    // `opener` opens a URL or file the way the desktop does; `program` is the game's own file.
    // Tests pass stand-ins for both.
    explicit CProcessLauncher(std::string opener = "xdg-open", std::string program = ThisProgram());

    // The running program's file (from /proc/self/exe).
    static std::string ThisProgram();

    // Starts argv[0] (searched on PATH when it has no '/') with `argv`, the game's environment,
    // default signal handling and none of the game's open files past stderr. Returns the
    // child's id, or -1 when it could not be started.
    static pid_t Start(const std::vector<std::string>& argv);

    // Opens a URL or a file with the opener. A target that is empty or starts with '-' (which
    // the opener would take as an option) is refused: -1.
    pid_t Open(const std::string& target) const;

    // Starts a new copy of the program with `arguments` after its name.
    pid_t Restart(const std::vector<std::string>& arguments) const;

private:
    std::string opener;
    std::string program;
};
