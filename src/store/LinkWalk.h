#pragma once
// The record of a sort's link walk. A sort links each entry to its
// neighbours in the new order by writing the entries in place, many slots
// apart, so a run killed half way would leave a chain that is neither the
// old one nor the new one. Before the first link is written the new order
// goes into NAME.LWK beside the catalogue (written as NAME.LW$ and renamed,
// so the record is whole or absent); it is removed once the catalogue is
// marked sorted again, or unsorted after a Cancel or a failure.
//
// Killed before the record is in place, nothing of the walk was written:
// the old order stands. Killed after, the next recovery of the folder
// writes every entry's links from the record (marking the catalogue
// unsorted first and sorted with the new first and last entries at the
// end) and removes the record: the new order stands. The walk gives each
// entry the same links however often it is made, so a recovery that is
// itself killed is finished by the next one.

#include "platform/IoResult.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qiv {

struct LinkWalkRecord
{
    std::string catalog;
    std::vector<int32_t> order; // entry numbers, first to last
};

std::string LinkWalkRecordPath(const std::string& dir, const std::string& name);

// True when leaf names such a record.
bool isLinkWalkRecord(const std::string& leaf);

std::string encodeLinkWalk(const LinkWalkRecord& record);
// The length of the record of a catalogue of that name and entry count.
size_t linkWalkRecordSize(const std::string& name, int32_t count);
bool decodeLinkWalk(const std::string& bytes, LinkWalkRecord& record);

IoResult WriteLinkWalkRecord(const std::string& dir, const LinkWalkRecord& record);
IoResult RemoveLinkWalkRecord(const std::string& dir, const std::string& name);

// Empty when the record fits its catalogue in dir (the catalogue is there
// and the order holds each of its entries once), else why not.
std::string linkWalkDisagreement(const std::string& dir, const LinkWalkRecord& record);

// Writes the links of every entry of the record's catalogue in dir from the
// order, marks the catalogue sorted from its first to its last entry and
// removes the record at recordPath. A failure leaves the record.
IoResult FinishLinkWalk(const std::string& dir, const LinkWalkRecord& record, const std::string& recordPath);

} // namespace qiv
