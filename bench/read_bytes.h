// The floor the protocol readers are measured against: a file's bytes read whole, one system
// call per buffer (the file unbuffered), nothing looked at.
#pragma once

#include <QFile>
#include <QString>

#include <stdexcept>
#include <vector>

inline size_t Read_Bytes(const QString &path, std::vector<char> &buffer)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error("cannot open " + path.toStdString());
    size_t bytes = 0;
    qint64 got;
    while ((got = file.read(buffer.data(), qint64(buffer.size()))) > 0)
        bytes += size_t(got);
    return bytes;
}
