// Nothing is lost when an update is cut off: the updater is killed (as by a power cut) at many
// moments of a run whose writes are slowed down, and every executable and every backup must
// still be whole, old or new, never missing or half written.

#include "Executavel.h"
#include "Pacote.h"
#include "PastaDeExecucao.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>

using namespace vvz::teste;

namespace {

constexpr int kLojas = 3;
constexpr qsizetype kTamanho = 4 * 1024 * 1024;

// Each old or new file by its name (upper case); the version folder of a backup says which.
struct Arquivos {
    QByteArray talvoVelho =
        comSobra(executavelComVersao(QStringLiteral("11.01.0123")), kTamanho, 'v');
    QByteArray talvoNovo =
        comSobra(executavelComVersao(QStringLiteral("11.01.0124")), kTamanho, 'n');
    QByteArray preparoVelho = executavelComVersao(QStringLiteral("11.01.0123")) + "preparo";
    QByteArray preparoNovo = executavelComVersao(QStringLiteral("11.01.0124")) + "preparo";
    QByteArray dllVelha = QByteArray(300 * 1024, 'd');
    QByteArray dllNova = QByteArray(300 * 1024, 'D');

    QByteArray velho(const QString& nome) const {
        const QString n = nome.toUpper();
        return n == QStringLiteral("TALVO.EXE")      ? talvoVelho
               : n == QStringLiteral("PREPARO.EXE")  ? preparoVelho
               : n == QStringLiteral("TALVOREL.DLL") ? dllVelha
                                                     : QByteArray();
    }
    QByteArray novo(const QString& nome) const {
        const QString n = nome.toUpper();
        return n == QStringLiteral("TALVO.EXE")      ? talvoNovo
               : n == QStringLiteral("PREPARO.EXE")  ? preparoNovo
               : n == QStringLiteral("TALVOREL.DLL") ? dllNova
                                                     : QByteArray();
    }
};

const Arquivos& arquivos() {
    static const Arquivos a;
    return a;
}

QStringList preparar(PastaDeExecucao& c) {
    const Arquivos& a = arquivos();
    QStringList lojas;
    for (int i = 1; i <= kLojas; ++i)
        lojas << c.local(0, QStringLiteral("loja%1").arg(i),
                         {{QStringLiteral("TALVO.EXE"), a.talvoVelho},
                          {QStringLiteral("PREPARO.EXE"), a.preparoVelho},
                          {QStringLiteral("Dlls/TalvoRel.dll"), a.dllVelha}});
    gerarPacote(c.versoes() + QStringLiteral("/MAG110124.EXE"),
                {{QStringLiteral("Talvo.exe"), a.talvoNovo},
                 {QStringLiteral("PREPARO.EXE"), a.preparoNovo},
                 {QStringLiteral("TalvoRel.dll"), a.dllNova}});
    return lojas;
}

/// The updater with every write slowed, in a process group of its own so that one signal ends
/// it together with the package it started.
class Atualizacao {
public:
    explicit Atualizacao(const QString& pasta) {
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VVZ_LENTO));
        amb.insert(QStringLiteral("VVZ_LENTO_MS"), QStringLiteral("100"));
        p_.setProcessEnvironment(amb);
        p_.setWorkingDirectory(pasta);
        p_.setChildProcessModifier([] { ::setpgid(0, 0); });
        p_.start(caminhoDoExecutavel(), {QStringLiteral("--atualizar")});
        p_.waitForStarted();
        relogio_.start();
    }
    ~Atualizacao() { matar(); }

    /// Waits until that many milliseconds since the start, or until the run ends.
    void esperarAte(qint64 ms) {
        while (p_.state() != QProcess::NotRunning && relogio_.elapsed() < ms) {
            p_.waitForReadyRead(static_cast<int>(std::max<qint64>(ms - relogio_.elapsed(), 1)));
            saida_ += p_.readAllStandardOutput();
            if (primeiraCopia_ < 0 && saida_.contains("\tLocal: "))
                primeiraCopia_ = relogio_.elapsed();
        }
    }
    void matar() {
        if (p_.state() != QProcess::NotRunning)
            ::kill(-static_cast<pid_t>(p_.processId()), SIGKILL);
        p_.waitForFinished();
    }
    bool terminou() const { return p_.state() == QProcess::NotRunning; }
    qint64 decorrido() const { return relogio_.elapsed(); }
    /// When the history first named a file, or -1.
    qint64 primeiraCopia() const { return primeiraCopia_; }

private:
    QProcess p_;
    QElapsedTimer relogio_;
    QByteArray saida_;
    qint64 primeiraCopia_ = -1;
};

/// Every location holds each of its files whole, old or new; every file the updater takes for
/// a backup is the old file of that version, whole. Other files are the copy's own temporaries,
/// left by the kill: allowed, as long as neither pane takes them for a program.
void verificar(const PastaDeExecucao& c, const QStringList& lojas) {
    const Arquivos& a = arquivos();
    for (const QString& loja : lojas) {
        for (const QString& nome : {QStringLiteral("TALVO.EXE"), QStringLiteral("PREPARO.EXE"),
                                    QStringLiteral("Dlls/TALVOREL.DLL")}) {
            const QFileInfo f(loja + QLatin1Char('/') + nome);
            const QByteArray bytes = lerSemCaixa(f.path(), f.fileName());
            EXPECT_TRUE(bytes == a.velho(f.fileName()) || bytes == a.novo(f.fileName()))
                << (loja + QLatin1Char('/') + nome).toStdString() << ": " << bytes.size()
                << " bytes, neither the old file nor the new one";
        }
    }

    const Execucao lista = c.rodar({QStringLiteral("--listar")});
    ASSERT_EQ(lista.codigo, 0) << lista.err.toStdString();
    int locais = 0;
    QStringList backupsListados;
    for (const QString& l : lista.out.split(QLatin1Char('\n'))) {
        const QStringList col = l.split(QLatin1Char('\t'));
        if (col.size() < 8 || !col[2].startsWith(QLatin1Char('F'))) continue;
        if (col[1] == QStringLiteral("tvLocais")) {
            ++locais;
            EXPECT_TRUE(col[4].startsWith(QStringLiteral("11.01.123 - ")) ||
                        col[4].startsWith(QStringLiteral("11.01.124 - ")))
                << l.toStdString();
        } else if (col[1] == QStringLiteral("tvBackups")) {
            EXPECT_EQ(col[4], QStringLiteral("Magnus")) << l.toStdString();
            backupsListados << QFileInfo(col[7]).canonicalFilePath();
        }
    }
    EXPECT_EQ(locais, lojas.size());

    // The pane lists exactly the backups of Talvo.exe; every backup is the file of its version.
    QStringList backups;
    for (const QString& versao : entradas(c.backups())) {
        const QString pasta = c.backups() + QLatin1Char('/') + versao;
        for (const QString& nome : entradas(pasta)) {
            if (a.velho(nome).isEmpty()) continue;
            const QByteArray esperado = versao == QStringLiteral("1101123")   ? a.velho(nome)
                                        : versao == QStringLiteral("1101124") ? a.novo(nome)
                                                                              : QByteArray();
            EXPECT_TRUE(ler(pasta + QLatin1Char('/') + nome) == esperado)
                << (versao + QLatin1Char('/') + nome).toStdString();
            if (nome.compare(QStringLiteral("TALVO.EXE"), Qt::CaseInsensitive) == 0)
                backups << QFileInfo(pasta + QLatin1Char('/') + nome).canonicalFilePath();
        }
    }
    backups.sort();
    backupsListados.sort();
    EXPECT_EQ(backupsListados, backups);
}

/// The copies' temporary files anywhere under the folder.
QStringList temporarios(const QString& raiz) {
    QStringList achados;
    QDirIterator it(raiz, {QStringLiteral(".vvz-*")}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) achados << it.next();
    return achados;
}

}  // namespace

TEST(Interrupcao, KillingTheUpdateAtAnyMomentLosesNothing) {
    // One run to its end shows where the copies happen; the kills are spread over that run.
    qint64 total = 0, copias = -1;
    {
        PastaDeExecucao c;
        const QStringList lojas = preparar(c);
        Atualizacao run(c.raiz());
        run.esperarAte(180000);
        ASSERT_TRUE(run.terminou());
        total = run.decorrido();
        copias = run.primeiraCopia();
        verificar(c, lojas);
        for (const QString& loja : lojas)
            EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), arquivos().talvoNovo);
    }
    // Without a history as it grows, the copies are somewhere in the run.
    if (copias < 0 || copias > total * 9 / 10) copias = total / 3;
    QList<qint64> pontos{300, 800, copias / 2};
    constexpr int kPontosNasCopias = 8;
    for (int i = 0; i < kPontosNasCopias; ++i)
        pontos << copias - 100 + (total - copias + 100) * i / kPontosNasCopias;

    for (const qint64 ponto : pontos) {
        SCOPED_TRACE(QStringLiteral("killed after %1 ms of a %2 ms run")
                         .arg(ponto)
                         .arg(total)
                         .toStdString());
        PastaDeExecucao c;
        const QStringList lojas = preparar(c);
        {
            Atualizacao run(c.raiz());
            run.esperarAte(ponto);
            run.matar();
        }
        verificar(c, lojas);

        // What the kill left behind does not stand in the way of the next run, which removes
        // the temporary files of the copies it cut off wherever it writes.
        const Execucao s = c.rodar({QStringLiteral("--atualizar")});
        EXPECT_EQ(s.codigo, 0) << s.err.toStdString() << s.out.toStdString();
        verificar(c, lojas);
        EXPECT_EQ(temporarios(c.raiz()), QStringList{});
        for (const QString& loja : lojas)
            EXPECT_EQ(lerSemCaixa(loja, QStringLiteral("TALVO.EXE")), arquivos().talvoNovo);
    }
}
