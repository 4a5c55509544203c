/*
 * Shows a failed entry change in one box, with the outcome taken from r.changed unless the caller
 * gives one, and nothing when r.reported is set.
 */
#include "EntryFailure.h"

#include "platform/UserInterface.h"

namespace qiv {

void reportEntryFailure(const std::string& what, const IoResult& r)
{
    reportEntryFailure(what, r,
        r.changed ? "It could not be put back as it was either; that is done when the catalogue is next opened."
                  : "Nothing was changed.");
}

void reportEntryFailure(const std::string& what, const IoResult& r, const std::string& outcome)
{
    // A box has told this failure already.
    if (r.reported)
        return;
    MsgBox(failureMessage(what, r, outcome), MsgButtons::OK, MsgIcon::Exclamation);
}

} // namespace qiv
