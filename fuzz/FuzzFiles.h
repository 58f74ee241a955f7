#pragma once
// Set-up shared by the targets that hand their input to a loader as a file:
// the Qt application the loaders expect, and one scratch folder per process
// (on a memory file system where there is one, so the loaders' writes and
// syncs cost nothing) that is emptied after every input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace fuzzfiles {

inline void StartQt()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
}

class ScratchDir {
public:
    ScratchDir()
        : m_dir((QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm")
                                                           : QDir::tempPath()) +
                QStringLiteral("/halvex-fuzz-XXXXXX"))
    {
        if (!m_dir.isValid()) {
            std::fprintf(stderr, "fuzz: no scratch folder\n");
            std::abort();
        }
    }

    // The path of `name` inside the folder, as the loaders take it.
    QByteArray Path(const char* name) const
    {
        return QFile::encodeName(m_dir.filePath(QString::fromLatin1(name)));
    }

    // Writes the bytes as the file `name` and answers its path.
    QByteArray Write(const char* name, const uint8_t* data, size_t size) const
    {
        const QByteArray path = Path(name);
        QFile file(QFile::decodeName(path));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) {
            std::fprintf(stderr, "fuzz: cannot write %s\n", path.constData());
            std::abort();
        }
        return path;
    }

    // Removes everything an input left behind.
    void Empty() const
    {
        QDir dir(m_dir.path());
        for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(entry);
    }

private:
    QTemporaryDir m_dir;
};

// The process's scratch folder, made (with the Qt application) at the first call.
inline ScratchDir& Scratch()
{
    StartQt();
    static ScratchDir* dir = new ScratchDir;
    return *dir;
}

// Ends the run with a message when a property the target checks does not hold.
#define FUZZ_CHECK(cond)                                                            \
    do {                                                                            \
        if (!(cond)) {                                                              \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                           \
        }                                                                           \
    } while (0)

}  // namespace fuzzfiles
