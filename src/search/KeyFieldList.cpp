#include "KeyFieldList.h"

#include "platform/CodePage.h"
#include "store/CatalogFiles.h"
#include "store/State.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace qiv {

void FillKeyFieldList(QComboBox* list)
{
    const ProgramState& s = state();
    int chosen = -1;
    {
        // Adding the first item selects it on its own; the selection below is
        // the one that counts.
        const QSignalBlocker quiet(list);
        list->clear();
        for (int i = 0; i < kFieldCount; ++i) {
            const FieldDef& field = s.Fields[static_cast<size_t>(i)];
            if (!IsKeyField(field.Attr))
                continue;
            list->addItem(fromAnsi(field.Name), i);
            if (i == s.KeyField)
                chosen = list->count() - 1;
        }
        list->setCurrentIndex(-1);
    }
    if (chosen < 0 && list->count() > 0)
        chosen = 0;
    if (chosen >= 0)
        list->setCurrentIndex(chosen);
}

} // namespace qiv
