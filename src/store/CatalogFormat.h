#pragma once
// The bytes of a catalogue on disk: the setup file NAME.SET (21 field
// definitions, then the catalogue settings) and the entries file NAME.DAT (a
// 54-byte header, then one fixed-length slot per entry). These functions read
// and write its format, and read and write entries by number; opening a
// catalogue for a session is store/CatalogFiles.h.
//
// File numbers are those of platform/Files.h as SafeOpen hands them out. Every
// operation on file number 0 or on a number that is not open does nothing and
// answers false.
//
// The writes answer an IoResult: done, or why not (the errno of the failed
// call and the file), converting to bool explicitly. A write that fails part
// way puts back what it had written, so the files stay as they were.

#include "CatalogNames.h"
#include "Records.h"
#include "platform/IoResult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qiv {

// Entry numbers, counts and links are whole numbers carried as singles, which
// hold them exactly up to this value.
constexpr int32_t kMaxWholeSingle = 16777216;
// Length of one field definition in the setup file, and of all 21.
constexpr int kFieldDefLen = 16;
constexpr int kFieldDefsLen = kFieldCount * kFieldDefLen; // 336

// True when the header's widths and slot length can be used to read and write
// slots: no negative width, and RecLen at least max(54, S + 17).
bool isUsableLayout(const CatalogHeader& header);

// Reads the 21 field definitions of dir/NAME.SET and the header of
// dir/NAME.DAT. False, with both records unchanged, when a file is missing,
// cannot be opened, is too short, or the count is not a whole number.
bool ReadCatalogFormat(const std::string& dir, const std::string& name, FieldDefs& fields, CatalogHeader& header);
// The same, and why gets one or two sentences saying why not ("BOOKS.SET is
// missing.", "The header of BOOKS.DAT is damaged: ..."); empty when a "File
// Error" box has told the user already (a file that could not be opened).
bool ReadCatalogFormat(
    const std::string& dir, const std::string& name, FieldDefs& fields, CatalogHeader& header, std::string& why);

// Writes the field definitions (and the marker at byte 1072) into
// pathNoExt.SET and the header into pathNoExt.DAT, in place: the settings
// area and the entry slots of existing files stay as they were. All or
// nothing: on failure both files are as before (a file it created is
// removed again).
IoResult WriteCatalogFormat(const std::string& pathNoExt, const FieldDefs& fields, const CatalogHeader& header);

// Writes the 54 header bytes at byte 0 of an open entries file.
IoResult WriteCatalogHeader(int fileNo, const CatalogHeader& header);
// The same, only when the bytes differ from those the file holds there:
// a header that did not change is not written, so a catalogue on a disk
// that may not be written can be read, closed and copied without a
// failure. A file whose header cannot be read is written. A write that
// fails puts the header read back (changed when that fails too).
IoResult WriteChangedCatalogHeader(int fileNo, const CatalogHeader& header);

// Reads slot recNo. A number below 1 shows "Bad RecNum" and answers false.
// Fields of width 0 leave the entry's text as it was.
bool ReadEntry(EntryRecord& entry, const CatalogHeader& header, int32_t recNo, int fileNo);

// Whole catalogues may be read many slots at a time: the bytes of slot n lie
// at n * RecLen of the entries file, and a caller that has read them (with
// files::readAt) decodes each slot here exactly as ReadEntry would. False,
// with the record unchanged, when the header's layout cannot be read. The
// slot must hold at least the texts' widths plus 16 bytes.
bool DecodeEntrySlot(const char* slot, const CatalogHeader& header, EntryRecord& entry);
// The status stored at the start of a slot (StatusActive, StatusDeleted...).
int32_t EntrySlotStatus(const char* slot);
// Where the NextRec link lies in a slot of the header's layout (-1 when the
// layout cannot be read), and the link read from there as DecodeEntrySlot
// reads it: for walks that follow links over many slots on their bytes.
int EntrySlotNextRecOffset(const CatalogHeader& header);
int32_t EntrySlotNextRec(const char* slot, int offset);

// Writes the entry into slot recNo, each used field's text padded or cut to
// its width, in one write. A number below 1 shows "Bad RecNum" and answers
// a reported failure. This writes the slot alone: Save, Delete and Undelete
// go through StoreEntry (store/EntryUpdate.h), which keeps the key indexes
// in step.
IoResult WriteEntry(const EntryRecord& entry, const CatalogHeader& header, int32_t recNo, int fileNo);

// The bytes of slot recNo for an entry, exactly header.RecLen long.
std::string EntrySlotBytes(const EntryRecord& entry, const CatalogHeader& header);

// Writes entries into the consecutive slots from firstRecNo on, in one write
// (a catalogue made in one pass). Fails with kErrRefused when a number is
// out of range (nothing is written), or with the errno of a write that
// failed (part of it may have reached the file: the caller, which is making
// a new catalogue, removes it).
IoResult WriteEntries(
    const std::vector<EntryRecord>& entries, const CatalogHeader& header, int32_t firstRecNo, int fileNo);

bool IsKeyField(int attr);
bool IsSumField(int attr);

// Sentences for a refused catalogue: a name that is not a catalogue's, a
// file that could not be opened (empty when SafeOpen's box has told the user
// already), a read that failed.
std::string NotACatalogNameText(const std::string& name);
std::string OpenFailureText(const std::string& path);
std::string ReadFailureSentence(const IoResult& failure);

} // namespace qiv
