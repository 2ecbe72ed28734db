#pragma once
// Real files, real processes and the process's own state (current folder, file-size limit) for
// the tests.

#include <sys/resource.h>
#include <sys/types.h>
#include "Impressao.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vvz::teste {

void escrever(const QString& caminho, const QByteArray& conteudo);
QByteArray ler(const QString& caminho);
/// Takes every write permission away (owner, group, others).
void somenteLeitura(const QString& arquivo);
/// The names of a folder's entries, sorted.
QStringList entradas(const QString& pasta);
/// Every file under the folder, by path relative to it, with its bytes.
std::map<QString, QByteArray> conteudoDe(const QString& pasta);
/// The one entry of the folder whose name is that name when case is ignored ("" when none;
/// two of them fail the test, as the updater must never leave a second one).
QString semCaixa(const QString& pasta, const QString& nome);
/// The bytes of the file found by semCaixa; empty when there is none.
QByteArray lerSemCaixa(const QString& pasta, const QString& nome);

/// The path of a fixture under tests/data, such as "pe/normal32.exe".
QString caminhoDeDados(const QString& relativo);

/// Makes a folder the current directory while this lives, then gives the old one back. The
/// commands and the database work on the current directory; throws when it cannot be changed.
class PastaAtual {
public:
    explicit PastaAtual(const QString& pasta);
    ~PastaAtual();
    PastaAtual(const PastaAtual&) = delete;
    PastaAtual& operator=(const PastaAtual&) = delete;

private:
    QString anterior_;
};

/// Files may grow only up to a limit while this lives: writes past it fail, as on a full disk.
class LimiteDeTamanho {
public:
    explicit LimiteDeTamanho(rlim_t bytes);
    ~LimiteDeTamanho();
    LimiteDeTamanho(const LimiteDeTamanho&) = delete;
    LimiteDeTamanho& operator=(const LimiteDeTamanho&) = delete;

private:
    rlimit antes_{};
    void (*sinalAnterior_)(int) = nullptr;
};

/// A small file system mounted without execution over a folder while this lives (the folder's
/// own entries are hidden meanwhile). Needs the right to mount: see montada().
class MontagemSemExecucao {
public:
    explicit MontagemSemExecucao(const QString& pasta);
    ~MontagemSemExecucao();
    MontagemSemExecucao(const MontagemSemExecucao&) = delete;
    MontagemSemExecucao& operator=(const MontagemSemExecucao&) = delete;
    /// False when this process may not mount (no superuser, or a container that forbids it).
    bool montada() const { return montada_; }

private:
    QByteArray pasta_;
    bool montada_ = false;
};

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

/// Sets (or, with no value, removes) an environment variable for the scope, then puts it back.
class VariavelDeAmbiente {
public:
    VariavelDeAmbiente(const char* nome, const std::optional<QByteArray>& valor) : nome_(nome) {
        if (qEnvironmentVariableIsSet(nome)) antigo_ = qgetenv(nome);
        valor ? qputenv(nome, *valor) : qunsetenv(nome);
    }
    ~VariavelDeAmbiente() { antigo_ ? qputenv(nome_, *antigo_) : qunsetenv(nome_); }
    VariavelDeAmbiente(const VariavelDeAmbiente&) = delete;
    VariavelDeAmbiente& operator=(const VariavelDeAmbiente&) = delete;

private:
    const char* nome_;
    std::optional<QByteArray> antigo_;
};

/// Whether this process runs with the superuser's rights (permissions do not stop it).
bool superusuario();

}  // namespace vvz::teste
