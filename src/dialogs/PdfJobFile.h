#pragma once
// The file of a Print to File job. The PDF is written through the program's
// file layer under a hidden temporary name beside the chosen one
// (".NAME.part"), and put in the place of the chosen file only once the
// document is complete and every byte of it was written. A job that fails,
// or that is dropped, removes its temporary file, so a failed print never
// leaves half a PDF under the chosen name and an older file of that name is
// kept as it was.
//
// A job killed midway leaves its hidden file, which the next print to that
// name empties and starts afresh. The leftover sweep of a catalogue's folder
// does not take it: a print job stays open from command to command (until
// File > Eject Page), and the sweep runs at every catalogue open, so it
// would remove the file of a job still in progress.

#include "platform/IoResult.h"

#include <QString>

#include <memory>
#include <string>

class QPageLayout;
class QPagedPaintDevice;
class QPdfWriter;

namespace qiv {

class PdfFileSink;

class PdfJobFile
{
public:
    ~PdfJobFile();
    PdfJobFile(const PdfJobFile&) = delete;
    PdfJobFile& operator=(const PdfJobFile&) = delete;

    // Starts the temporary file for the PDF at target, laid out as layout
    // at resolution dots per inch. nullptr when it could not be started,
    // with why in failure (its path the target's).
    static std::unique_ptr<PdfJobFile> start(
        const QString& target, const QPageLayout& layout, int resolution, IoResult& failure);

    // What the job's painter draws on.
    QPagedPaintDevice* device();

    // Once the painter has ended: the file made complete and renamed over
    // the target. On a failure the temporary file is removed and the target
    // left as it was; the result names the target.
    IoResult finish();

    // The chosen file, as a file-system path.
    const std::string& targetPath() const { return m_target; }
    // Its name beside it while it is written.
    static std::string temporaryPath(const std::string& target);

private:
    PdfJobFile() = default;
    void drop();

    std::string m_target;
    std::string m_temp;
    int m_fileNo = 0;
    std::unique_ptr<PdfFileSink> m_sink;
    std::unique_ptr<QPdfWriter> m_writer;
};

} // namespace qiv
