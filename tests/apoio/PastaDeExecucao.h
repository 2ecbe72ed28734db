#pragma once
// A start folder for the update and restore runs of the executable: its database with the
// registered locations, the settings pointing at the stand-in site, the Versoes folder, and the
// executable run there as a real process.

#include "Arquivos.h"
#include "SiteLocal.h"
#include "engine/Banco.h"
#include "registry/BancoUpdater.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <stdexcept>

namespace vvz::teste {

struct Saida {
    int codigo = -1;
    QString out, err;
};

inline Saida executar(
    const QString& pasta, const QStringList& argumentos,
    const QProcessEnvironment& ambiente = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.setProcessEnvironment(ambiente);
    p.start(QStringLiteral(VVZ_EXECUTAVEL), argumentos);
    if (!p.waitForStarted() || !p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

/// The output's lines with the time stamp that opens a line replaced by "<hora>", so that a
/// history can be compared line for line; the final line break dropped.
inline QStringList linhasDoHistorico(QString saida) {
    static const QRegularExpression hora(
        QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d(?=   )"),
        QRegularExpression::MultilineOption);
    saida.replace(hora, QStringLiteral("<hora>"));
    if (saida.endsWith(QLatin1Char('\n'))) saida.chop(1);
    return saida.split(QLatin1Char('\n'));
}

/// Every file under the folder, by path relative to it, with its bytes.
inline std::map<QString, QByteArray> conteudoDe(const QString& pasta) {
    std::map<QString, QByteArray> r;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        r[QDir(pasta).relativeFilePath(caminho)] = ler(caminho);
    }
    return r;
}

/// The one entry of the folder whose name is that name when case is ignored ("" when none;
/// two of them fail the test, as the updater must never leave a second one).
inline QString semCaixa(const QString& pasta, const QString& nome) {
    QString achado;
    for (const QString& e : entradas(pasta)) {
        if (e.compare(nome, Qt::CaseInsensitive) != 0) continue;
        EXPECT_TRUE(achado.isEmpty())
            << "two entries named " << nome.toStdString() << " in " << pasta.toStdString();
        achado = e;
    }
    return achado.isEmpty() ? QString() : pasta + QLatin1Char('/') + achado;
}

/// The bytes of the file found by semCaixa; empty when there is none.
inline QByteArray lerSemCaixa(const QString& pasta, const QString& nome) {
    const QString caminho = semCaixa(pasta, nome);
    return caminho.isEmpty() ? QByteArray() : ler(caminho);
}

class Cenario {
public:
    /// The stand-in site offers 11.01.0124 for every program, so start-up says nothing.
    Cenario()
        : site_({QStringLiteral("--versao"), QStringLiteral("11.01.0124"),
                 QStringLiteral("--versao-of"), QStringLiteral("11.01.124")}) {
        if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
        raiz_ = QDir(dir_.path()).canonicalPath();
        escrever(caminho(QStringLiteral("Vuveruzarav.ini")),
                 QStringLiteral("[Site]\nEndereco=%1\n").arg(site_.endereco()).toUtf8());
        const QString senha = Configuracao::carregar(raiz_).senhaBanco();
        if (criarBancoUpdater(caminho(QStringLiteral("Vuveruzarav.mdb")), senha))
            throw std::runtime_error("cannot create the database");
        QDir(raiz_).mkpath(QStringLiteral("Versoes"));
        QDir(raiz_).mkpath(QStringLiteral("Backups"));
    }

    const QString& raiz() const { return raiz_; }
    QString caminho(const QString& relativo) const { return raiz_ + QLatin1Char('/') + relativo; }
    QString versoes() const { return caminho(QStringLiteral("Versoes")); }
    QString backups() const { return caminho(QStringLiteral("Backups")); }

    /// A folder under the start folder holding these files (paths relative to it; a name
    /// ending in "/" is an empty folder), registered in the database for that program.
    QString local(int programa, const QString& nome,
                  const std::map<QString, QByteArray>& arquivos) {
        const QString pasta = caminho(nome);
        QDir().mkpath(pasta);
        for (const auto& [relativo, bytes] : arquivos) {
            const QString alvo = pasta + QLatin1Char('/') + relativo;
            QDir().mkpath(QFileInfo(alvo).path());
            if (!relativo.endsWith(QLatin1Char('/'))) escrever(alvo, bytes);
        }
        registrar(programa, pasta);
        return pasta;
    }

    void registrar(int programa, const QString& pasta) {
        Erro erro;
        auto banco = motor::abrirArquivo(caminho(QStringLiteral("Vuveruzarav.mdb")),
                                         Configuracao::carregar(raiz_).senhaBanco(), erro);
        if (!banco) throw std::runtime_error(erro.descricao.toStdString());
        if (banco->executar(QStringLiteral("INSERT INTO TABELA_LOCAIS VALUES (?, ?, ?)"),
                            {++codigo_, programa, pasta}))
            throw std::runtime_error("cannot register a location");
    }

    Saida rodar(const QStringList& argumentos) const { return executar(raiz_, argumentos); }

private:
    QTemporaryDir dir_;
    SiteLocal site_;
    QString raiz_;
    int codigo_ = 0;
};

}  // namespace vvz::teste
