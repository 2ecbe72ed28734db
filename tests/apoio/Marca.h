#pragma once
// The marking library (marca.c), named where a driver would go, and the file its constructor
// writes to when anything loads it: in this process (the variable is set while the object
// lives) or in a child given ambiente().

#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace vvz::teste {

class Marca {
public:
    Marca() : arquivo_(dir_.filePath(QStringLiteral("marca"))) {
        qputenv("VVZ_MARCA", arquivo_.toUtf8());
    }
    ~Marca() { qunsetenv("VVZ_MARCA"); }
    Marca(const Marca&) = delete;
    Marca& operator=(const Marca&) = delete;

    static QString biblioteca() { return QStringLiteral(VVZ_MARCA_BIBLIOTECA); }
    bool deixada() const { return QFile::exists(arquivo_); }
    QString pasta() const { return dir_.path(); }
    QProcessEnvironment ambiente() const {
        QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
        a.insert(QStringLiteral("VVZ_MARCA"), arquivo_);
        return a;
    }

private:
    QTemporaryDir dir_;
    QString arquivo_;
};

}  // namespace vvz::teste
