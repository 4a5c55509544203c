#pragma once
// The security code: whether the program asks for a password at start-up,
// and what a run may then do. Everything about it lives here: the code's
// file QIVLOCK.SET, the gate at start-up, Utilities > Set Security Code and
// the read-only mark of a run.
//
// The code decides the gate: below 501 the password (the code itself, three
// digits) is asked; a right answer gives full use, a wrong one or Cancel a
// read-only run for codes 251 to 500 and no entry at all below 251. From 501
// on nothing is asked. A fresh file holds 999.
//
// QIVLOCK.SET, in the program directory: bytes 0 to 41 are never read or
// written; 42 to 81 hold the carried Text (Windows code page), 82 to 83
// Value1 and 84 to 85 the security code, both 16-bit little-endian.

#include "Records.h"
#include "platform/IoResult.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qiv {

struct ProgramSettings;

constexpr int16_t kReadOnlyCode = -1; // in memory only: a read-only run
constexpr int16_t kNoLockCode = 999; // no password asked
constexpr int kLockDataOffset = 42;
constexpr int kLockTextLen = 40;

// ---- the read-only mark ------------------------------------------------

// A read-only run is marked by the security code kReadOnlyCode in memory;
// it is never stored.
bool isReadOnlyRun(const ProgramSettings& program);
// Marks the run read-only (the gate's answer for a wrong password).
void markReadOnlyRun(ProgramSettings& program);

// ---- the gate ----------------------------------------------------------

enum class GateResult { NoQuestion, FullUse, ReadOnly, Denied };

// Whether the security code asks for a password at all.
bool gateAsks(int securityCode);
// The outcome for an answer: nullopt = cancelled (or the prompt closed).
GateResult decideGate(int securityCode, const std::optional<std::string>& answer);
// Asks for the password when the security code in `program` wants one, and
// answers what the run may do (NoQuestion when nothing was asked).
GateResult askSecurityGate(const ProgramSettings& program);

// ---- setting a new code ------------------------------------------------

// The Set Security Code answer as a number; nullopt for text that is not
// a number of up to three digits (nothing is stored then).
std::optional<int> parseSecurityCode(const std::string& typed);
// Utilities > Set Security Code: asks for a new code and stores it in
// `program` and its file ("Invalid Code" for an answer that is no code).
void SetSecurityCode(ProgramSettings& program);
// The new code into the program's LockData and QIVLOCK.SET. When the write
// fails, one message says why, and the code in memory stays as it was.
// True when it was saved.
bool StoreSecurityCode(ProgramSettings& program, int16_t code);

// ---- the file ----------------------------------------------------------

// Fills the program's LockData from QIVLOCK.SET in its ProgDir, which is
// created empty (owner read and write only) when missing. Bytes missing from
// a short file read as blanks in Text and as zeros in the numbers, so a
// missing file gives code 0. False when the file could not be opened
// (LockData then holds the values of an empty file).
bool LoadLockFile(ProgramSettings& program);

// Writes the program's LockData at bytes 42 to 85 of QIVLOCK.SET, leaving
// bytes 0 to 41 alone; a write that fails part way is put back. The
// read-only mark is never written: with it nothing is written and the
// answer is a failure (kErrRefused).
IoResult SaveLockFile(const ProgramSettings& program);

// A fresh security file at path that asks for no password (code 999),
// written only when no file of that name exists (kErrRefused, with EEXIST's
// meaning, when one does). Done when it was written.
IoResult writeDefaultLockFile(const std::string& path);

} // namespace qiv
