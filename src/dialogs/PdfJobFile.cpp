#include "PdfJobFile.h"

#include "platform/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QPageLayout>
#include <QPdfWriter>

#include <cerrno>
#include <unistd.h>

namespace qiv {

// The PDF's bytes, gathered into blocks and written through the file layer
// (so a write that fails is seen, with its cause, and tests can make one
// fail). The first failure is kept; later writes are refused.
class PdfFileSink : public QIODevice
{
public:
    explicit PdfFileSink(int fileNo)
        : m_fileNo(fileNo)
    {
    }

    // The errno of the first write that failed; 0 when none did.
    int error() const { return m_error; }

    // Writes what is still gathered; false when that, or an earlier write,
    // failed.
    bool flushBlock()
    {
        if (m_error == 0 && !m_block.empty()) {
            if (files::writeAt(m_fileNo, m_written, m_block.data(), m_block.size()))
                m_written += static_cast<int64_t>(m_block.size());
            else
                m_error = files::lastError() != 0 ? files::lastError() : EIO;
        }
        m_block.clear();
        return m_error == 0;
    }

    bool isSequential() const override { return true; }

    // The PDF writer closes its device when the document is done.
    void close() override
    {
        flushBlock();
        QIODevice::close();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 len) override
    {
        if (m_error != 0)
            return -1;
        m_block.append(data, static_cast<size_t>(len));
        if (m_block.size() >= kBlock && !flushBlock())
            return -1;
        return len;
    }

private:
    static constexpr size_t kBlock = 64 * 1024;

    int m_fileNo;
    int64_t m_written = 0;
    std::string m_block;
    int m_error = 0;
};

PdfJobFile::~PdfJobFile()
{
    drop();
}

std::string PdfJobFile::temporaryPath(const std::string& target)
{
    const size_t slash = target.find_last_of('/');
    const size_t leaf = slash == std::string::npos ? 0 : slash + 1;
    return target.substr(0, leaf) + "." + target.substr(leaf) + ".part";
}

std::unique_ptr<PdfJobFile> PdfJobFile::start(
    const QString& target, const QPageLayout& layout, int resolution, IoResult& failure)
{
    std::unique_ptr<PdfJobFile> job(new PdfJobFile);
    job->m_target = QFile::encodeName(QFileInfo(target).absoluteFilePath()).toStdString();
    const std::string existing = files::resolveCase(job->m_target);
    // A file the user may not change is not replaced behind their back.
    if (::access(existing.c_str(), F_OK) == 0 && ::access(existing.c_str(), W_OK) != 0) {
        failure = IoResult::failed(errno, job->m_target);
        return nullptr;
    }
    const int fileNo = files::freeFile();
    if (fileNo == 0) {
        failure = IoResult::failed(EMFILE, job->m_target);
        return nullptr;
    }
    const std::string temp = temporaryPath(job->m_target);
    if (files::open(fileNo, temp, files::Output) != 0) {
        failure = IoResult::failed(files::lastError(), job->m_target);
        return nullptr;
    }
    job->m_temp = temp;
    job->m_fileNo = fileNo;
    job->m_sink = std::make_unique<PdfFileSink>(fileNo);
    job->m_sink->open(QIODevice::WriteOnly);
    job->m_writer = std::make_unique<QPdfWriter>(job->m_sink.get());
    job->m_writer->setResolution(resolution);
    job->m_writer->setPageLayout(layout);
    return job;
}

QPagedPaintDevice* PdfJobFile::device()
{
    return m_writer.get();
}

IoResult PdfJobFile::finish()
{
    if (m_fileNo == 0)
        return IoResult::failed(kErrRefused, m_target);
    // The writer has closed the sink when its painter ended; closing again
    // writes what a painter that never ended left gathered.
    m_sink->close();
    int err = m_sink->error();
    if (err == 0 && !files::sync(m_fileNo))
        err = files::lastError();
    const bool closed = files::close(m_fileNo);
    m_fileNo = 0;
    if (err == 0 && !closed)
        err = files::lastError();
    if (err == 0 && !files::renamePath(m_temp, files::resolveCase(m_target)))
        err = files::lastError();
    if (err != 0) {
        drop();
        return IoResult::failed(err, m_target);
    }
    m_temp.clear();
    return IoResult::done();
}

void PdfJobFile::drop()
{
    m_writer.reset();
    m_sink.reset();
    if (m_fileNo != 0) {
        files::close(m_fileNo);
        m_fileNo = 0;
    }
    if (!m_temp.empty())
        files::removePath(m_temp);
    m_temp.clear();
}

} // namespace qiv
