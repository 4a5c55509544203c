#include "SecurityCode.h"

#include "ProgramSettings.h"
#include "Prompts.h"
#include "SafeOpen.h"
#include "WriteUndo.h"
#include "platform/Endian.h"
#include "platform/Files.h"
#include "platform/UserInterface.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qiv {

namespace {

constexpr int kLockDataLen = kLockTextLen + 4; // Text, Value1, SecurityCode
constexpr mode_t kLockFilePerms = 0600;
// Cancel counts as this answer, which no code of three digits equals.
constexpr int kCancelledAnswer = 9999;

std::string lockFilePath(const ProgramSettings& program)
{
    return program.ProgDir + "/QIVLOCK.SET";
}

// The security file is created for its owner only. An existing file (in any
// case of its name) is left as it is. Answers 0 when the file was there, 1
// when it was made now, -1 when it could not be made.
int createLockFileIfMissing(const std::string& path)
{
    struct stat st;
    if (::lstat(files::resolveCase(path).c_str(), &st) == 0)
        return 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kLockFilePerms);
    if (fd < 0)
        return errno == EEXIST ? 0 : -1;
    ::close(fd);
    return 1;
}

std::string lockRecordBytes(const LockInfo& lock)
{
    ByteWriter w;
    w.fixed(lock.Text, kLockTextLen, ' ');
    w.le16(lock.Value1);
    w.le16(lock.SecurityCode);
    return w.data();
}

} // namespace

bool isReadOnlyRun(const ProgramSettings& program)
{
    return program.LockData.SecurityCode == kReadOnlyCode;
}

void markReadOnlyRun(ProgramSettings& program)
{
    program.LockData.SecurityCode = kReadOnlyCode;
}

bool gateAsks(int securityCode)
{
    return securityCode < 501;
}

GateResult decideGate(int securityCode, const std::optional<std::string>& answer)
{
    if (!gateAsks(securityCode))
        return GateResult::NoQuestion;
    int typed = kCancelledAnswer;
    if (answer) {
        const auto n = parseSecurityCode(*answer);
        typed = n ? *n : kCancelledAnswer;
    }
    if (answer && typed == securityCode)
        return GateResult::FullUse;
    return securityCode < 251 ? GateResult::Denied : GateResult::ReadOnly;
}

GateResult askSecurityGate(const ProgramSettings& program)
{
    const int code = program.LockData.SecurityCode;
    if (!gateAsks(code))
        return GateResult::NoQuestion;
    NumberPrompt prompt;
    prompt.caption = "Security Check";
    prompt.prompt = "Please Enter Password";
    prompt.passwordChar = '*';
    prompt.maxLength = 3;
    return decideGate(code, EnterNumber(prompt));
}

std::optional<int> parseSecurityCode(const std::string& typed)
{
    if (typed.empty() || typed.size() > 3)
        return std::nullopt;
    int n = 0;
    for (char c : typed) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

void SetSecurityCode(ProgramSettings& program)
{
    NamePrompt prompt;
    prompt.caption = "Set Security Code";
    prompt.prompt = "Enter 3-Digit Number";
    prompt.maxLength = 3;
    prompt.tag = "0";
    const auto typed = EnterName(prompt);
    if (!typed)
        return;
    // The prompt lets letters through; such a text is no code and nothing
    // is stored for it.
    const auto code = parseSecurityCode(*typed);
    if (!code) {
        MsgBox("Invalid Code");
        return;
    }
    StoreSecurityCode(program, static_cast<int16_t>(*code));
}

bool StoreSecurityCode(ProgramSettings& program, int16_t code)
{
    LockInfo& lock = program.LockData;
    const int16_t before = lock.SecurityCode;
    lock.SecurityCode = code;
    const IoResult r = SaveLockFile(program);
    if (r)
        return true;
    lock.SecurityCode = before;
    if (!r.reported) {
        MsgBox(failureMessage("The security code could not be saved", r,
                   r.changed ? "QIVLOCK.SET may hold part of it." : "The code set before stays in force."),
            MsgButtons::OK, MsgIcon::Exclamation);
    }
    return false;
}

bool LoadLockFile(ProgramSettings& program)
{
    LockInfo lock;
    lock.Text.assign(kLockTextLen, ' ');
    const std::string path = lockFilePath(program);
    createLockFileIfMissing(path);
    const int fileNo = SafeOpen(path, FileBinary);
    if (fileNo == 0) {
        program.LockData = lock;
        return false;
    }
    unsigned char buf[kLockDataLen] = {};
    int64_t got = files::readAt(fileNo, kLockDataOffset, buf, sizeof buf);
    files::close(fileNo);
    if (got < 0)
        got = 0;
    // Bytes the file does not have: blanks in the text, zeros in the numbers
    // (readAt already gives NULs for them).
    for (int i = 0; i < kLockTextLen; ++i)
        lock.Text[static_cast<size_t>(i)] = i < got ? static_cast<char>(buf[i]) : ' ';
    lock.Value1 = getLe16(buf + kLockTextLen);
    lock.SecurityCode = getLe16(buf + kLockTextLen + 2);
    program.LockData = lock;
    return true;
}

IoResult SaveLockFile(const ProgramSettings& program)
{
    const LockInfo& lock = program.LockData;
    const std::string path = lockFilePath(program);
    // The read-only mark lives in memory only; stored, it would be taken for
    // a real code at the next start.
    if (isReadOnlyRun(program))
        return IoResult::failed(kErrRefused, path);
    const bool existed = createLockFileIfMissing(path) == 0;
    const int fileNo = SafeOpen(path, FileBinary);
    if (fileNo == 0) {
        if (!existed)
            files::removePath(path);
        return LastSafeOpenFailure();
    }
    const std::string bytes = lockRecordBytes(lock);
    WriteUndo undo;
    const IoResult r = undo.write(fileNo, kLockDataOffset, bytes.data(), bytes.size());
    return FinishFileWrites(fileNo, undo, r, existed);
}

IoResult writeDefaultLockFile(const std::string& path)
{
    struct stat st;
    if (path.empty() || ::lstat(files::resolveCase(path).c_str(), &st) == 0)
        return IoResult::failed(kErrRefused, path);
    LockInfo lock;
    lock.SecurityCode = kNoLockCode;
    return WriteNewFile(path, std::string(kLockDataOffset, '\0') + lockRecordBytes(lock), kLockFilePerms);
}

} // namespace qiv
