#include "zplatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include "zarent_contract.h"

namespace zp {

QString sectionLibraryFileName(const QString &moduleName)
{
    return moduleName + QStringLiteral(ZARENT_MODULE_SUFFIX);
}

void *loadSectionLibrary(const QString &fileName)
{
    // A bare file name only: anything that names a folder could lead out of ours.
    if (fileName.isEmpty() || fileName.contains(u'/') || fileName.contains(u'\\')
        || fileName == QStringLiteral(".") || fileName == QStringLiteral("..")) {
        return nullptr;
    }
    // The absolute path keeps the loader from searching: neither the current folder
    // nor a search path can put a library of its own in place of ours.
    const QString path = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(fileName);
    if (!QFileInfo(path).isFile())
        return nullptr;
    auto *library = new QLibrary(path);
    // Unresolved symbols fail the load here rather than in the middle of a run.
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load()) {
        delete library;
        return nullptr;
    }
    return library;
}

void *resolveSymbol(void *library, const char *name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    return reinterpret_cast<void *>(static_cast<QLibrary *>(library)->resolve(name));
}

void unloadLibrary(void *library)
{
    if (library == nullptr)
        return;
    auto *owned = static_cast<QLibrary *>(library);
    owned->unload();
    delete owned;
}

} // namespace zp
