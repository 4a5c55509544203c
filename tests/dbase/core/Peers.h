#pragma once
// Other programs that read and write dBase III files, run as they are
// installed (shapelib's dbfcreate, dbfadd and dbfdump; Python's dbfread
// under the system Python). Tests that need one skip when it is missing.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qiv::test {

constexpr const char* kDbfCreate = "/usr/bin/dbfcreate";
constexpr const char* kDbfAdd = "/usr/bin/dbfadd";
constexpr const char* kDbfDump = "/usr/bin/dbfdump";
constexpr const char* kSystemPython = "/usr/bin/python3";

struct RunResult
{
    int status = -1; // exit status, -1 when it could not be run
    std::string out;
};

// Runs a program with its arguments (no shell) and collects its output.
inline RunResult runProgram(const std::vector<std::string>& argv)
{
    RunResult result;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return result;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return result;
    }
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            ::dup2(devNull, STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
        result.out.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

inline bool haveProgram(const char* path)
{
    return ::access(path, X_OK) == 0;
}

inline bool haveDbfread()
{
    return haveProgram(kSystemPython) && runProgram({kSystemPython, "-c", "import dbfread"}).status == 0;
}

// What dbfread makes of a file: the encoding it chose, the fields (name,
// type, length) and the records in use as decoded texts (UTF-8).
inline QJsonObject readWithDbfread(const std::string& path)
{
    static const char* script = R"(
import json, sys
from dbfread import DBF
t = DBF(sys.argv[1], load=True, char_decode_errors='strict')
print(json.dumps({
    'encoding': t.encoding,
    'fields': [[f.name, f.type, f.length] for f in t.fields],
    'records': [[str(v) for v in r.values()] for r in t.records],
}))
)";
    const RunResult r = runProgram({kSystemPython, "-c", script, path});
    if (r.status != 0)
        return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
}

} // namespace qiv::test
