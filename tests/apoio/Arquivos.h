#pragma once
// Real files and real processes for the tests.

#include <sys/types.h>
#include "Impressao.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace vvz::teste {

void escrever(const QString& caminho, const QByteArray& conteudo);
QByteArray ler(const QString& caminho);
/// The names of a folder's entries, sorted.
QStringList entradas(const QString& pasta);

/// A child process, ended and reaped when this goes out of scope.
class Processo {
public:
    /// Runs a copy of a long sleeper under the given path: a running executable.
    static Processo executarComo(const QString& executavel);
    /// A child that opens the file and holds an exclusive lock on it until it ends.
    static Processo travar(const QString& arquivo);

    Processo(Processo&& outro) noexcept : pid_(outro.pid_) { outro.pid_ = -1; }
    Processo& operator=(Processo&&) = delete;
    ~Processo() { encerrar(); }
    void encerrar();
    pid_t pid() const { return pid_; }

private:
    explicit Processo(pid_t pid) : pid_(pid) {}
    pid_t pid_;
};

/// Whether this process runs with the superuser's rights (permissions do not stop it).
bool superusuario();

}  // namespace vvz::teste
