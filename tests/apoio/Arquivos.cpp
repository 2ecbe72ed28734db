/*
 * Helpers for tests that touch real files, processes and process-wide state: writing, reading and
 * listing files, finding an entry whatever its case, and scoped objects that change the current
 * folder, the file-size limit or a mount and put them back in their destructors. Processo starts a
 * child that is either a running copy of sleep under a chosen path or the holder of an exclusive
 * flock on a file, and encerrar kills and reaps it. The listing helpers build on one another:
 * semCaixa uses entradas, and lerSemCaixa uses semCaixa and ler.
 */
#include "Arquivos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>
#include <stdexcept>

extern char** environ;

namespace vvz::teste {

void escrever(const QString& caminho, const QByteArray& conteudo) {
    QFile f(caminho);
    // Throws rather than returning, so a fixture that cannot be set up stops the test; a short
    // write counts as a failure too.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(conteudo) != conteudo.size())
        throw std::runtime_error("cannot write " + caminho.toStdString());
}

QByteArray ler(const QString& caminho) {
    QFile f(caminho);
    // A file that cannot be opened reads as empty, so here a missing file and an empty one look
    // alike.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void somenteLeitura(const QString& arquivo) {
    ::chmod(QFile::encodeName(arquivo).constData(), 0444);
}

QStringList entradas(const QString& pasta) {
    QStringList nomes = QDir(pasta).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                              QDir::NoDotAndDotDot);
    // Sorted so that a comparison with an expected list does not depend on the order the directory
    // gives.
    nomes.sort();
    return nomes;
}

std::map<QString, QByteArray> conteudoDe(const QString& pasta) {
    std::map<QString, QByteArray> r;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        // Keys are relative to the folder, e.g. "a/b.txt" for pasta/a/b.txt; folders are never
        // keys, as only files are iterated.
        r[QDir(pasta).relativeFilePath(caminho)] = ler(caminho);
    }
    return r;
}

QString semCaixa(const QString& pasta, const QString& nome) {
    QString achado;
    for (const QString& e : entradas(pasta)) {
        if (e.compare(nome, Qt::CaseInsensitive) != 0) continue;
        // Checked on every match, so a second entry fails the test, yet the last one found is
        // still returned.
        EXPECT_TRUE(achado.isEmpty())
            << "two entries named " << nome.toStdString() << " in " << pasta.toStdString();
        achado = e;
    }
    // e.g. pasta "/t" holding "Foo.DLL", asked for "foo.dll", gives "/t/Foo.DLL" with the entry's
    // own case.
    return achado.isEmpty() ? QString() : pasta + QLatin1Char('/') + achado;
}

QByteArray lerSemCaixa(const QString& pasta, const QString& nome) {
    const QString caminho = semCaixa(pasta, nome);
    return caminho.isEmpty() ? QByteArray() : ler(caminho);
}

QString caminhoDeDados(const QString& relativo) {
    return QStringLiteral(VVZ_DADOS "/") + relativo;
}

PastaAtual::PastaAtual(const QString& pasta) : anterior_(QDir::currentPath()) {
    if (!QDir::setCurrent(pasta))
        throw std::runtime_error("cannot make " + pasta.toStdString() + " the current folder");
}

PastaAtual::~PastaAtual() {
    QDir::setCurrent(anterior_);
}

LimiteDeTamanho::LimiteDeTamanho(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &antes_);
    // Past the limit the kernel would end the process with SIGXFSZ; the write must fail instead.
    sinalAnterior_ = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes and the hard one is kept, so the destructor can raise the soft
    // limit back to what it was.
    rlimit novo = antes_;
    novo.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &novo);
}

LimiteDeTamanho::~LimiteDeTamanho() {
    ::setrlimit(RLIMIT_FSIZE, &antes_);
    ::signal(SIGXFSZ, sinalAnterior_);
}

MontagemSemExecucao::MontagemSemExecucao(const QString& pasta) : pasta_(QFile::encodeName(pasta)) {
    // montada_ records whether the mount succeeded, and the destructor unmounts only then.
    montada_ = ::mount("vvz-noexec", pasta_.constData(), "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV,
                       "size=4m,mode=0755") == 0;
}

MontagemSemExecucao::~MontagemSemExecucao() {
    // Detached, so that a process still holding a file there cannot keep the mount alive.
    if (montada_) ::umount2(pasta_.constData(), MNT_DETACH);
}

Processo Processo::executarComo(const QString& executavel) {
    const QByteArray caminho = QFile::encodeName(executavel);
    // Removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(executavel);
    if (!QFile::copy(QStringLiteral("/bin/sleep"), executavel))
        throw std::runtime_error("cannot copy the sleeper");
    ::chmod(caminho.constData(), 0755);
    // argv[0] is the new path, so the child runs under that name; 120 is the seconds it sleeps
    // unless killed first.
    char* argv[] = {const_cast<char*>(caminho.constData()), const_cast<char*>("120"), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, caminho.constData(), nullptr, nullptr, argv, environ) != 0)
        throw std::runtime_error("cannot start the sleeper");
    // Wait until the child runs the file, not the test binary it was forked from.
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    struct stat alvo {
    }, atual{};
    ::stat(caminho.constData(), &alvo);
    // Up to 400 tries 5 ms apart, about two seconds; if the inode never matches, the process is
    // returned anyway.
    for (int i = 0; i < 400; ++i) {
        if (::stat(exe.c_str(), &atual) == 0 && atual.st_ino == alvo.st_ino) break;
        QThread::msleep(5);
    }
    return Processo(pid);
}

Processo Processo::travar(const QString& arquivo) {
    const QByteArray caminho = QFile::encodeName(arquivo);
    int canal[2];
    if (::pipe(canal) != 0) throw std::runtime_error("pipe");
    const pid_t pid = ::fork();
    // In the child: reports over the pipe whether the lock was taken, then waits in pause until
    // killed, keeping the descriptor and so the lock.
    if (pid == 0) {
        ::close(canal[0]);
        const int fd = ::open(caminho.constData(), O_RDONLY);
        const char pronto = (fd >= 0 && ::flock(fd, LOCK_EX) == 0) ? '1' : '0';
        (void)!::write(canal[1], &pronto, 1);
        ::close(canal[1]);
        for (;;) ::pause();
    }
    ::close(canal[1]);
    char pronto = '0';
    (void)!::read(canal[0], &pronto, 1);
    ::close(canal[0]);
    // Wrapped before the check so that, when it throws, the destructor kills and reaps the child.
    Processo p(pid);
    if (pronto != '1') throw std::runtime_error("the child could not lock the file");
    return p;
}

void Processo::encerrar() {
    // Zero or below means moved from or already ended, so a second call does nothing.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Reset so that the destructor does not signal a pid that may since belong to another process.
    pid_ = -1;
}

bool superusuario() {
    return ::geteuid() == 0;
}

}  // namespace vvz::teste
