#pragma once
// Dates in the engine: the stored form YYYYMMDD, the short form mm/dd/yy
// that converted dates take, and the reading of typed dates in the order of
// the short-date pattern the engine read at start.

#include <QDate>

#include <optional>
#include <string>

namespace qiv {

// Reads a date written in the order of the short-date pattern (day, month
// and year as numbers with any separators between them; a two-digit year
// lies in 1930-2029), or as year-month-day with a four-digit year first, or
// as the eight digits YYYYMMDD. nullopt when it names no calendar date.
std::optional<QDate> dbReadDate(const std::string& text);

// The eight digits YYYYMMDD.
std::string dbStoredDate(const QDate& day);

// mm/dd/yy: two-digit month and day and the last two digits of the year,
// separated by the date separator of the short-date pattern.
std::string dbShortDate(const QDate& day);

} // namespace qiv
