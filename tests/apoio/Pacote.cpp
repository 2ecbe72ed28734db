#include "Pacote.h"

#include "Arquivos.h"

#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace vvz::teste {

namespace {

/// A word the shell takes literally, whatever the name holds.
QByteArray citado(const QString& texto) {
    QByteArray t = texto.toUtf8();
    t.replace('\'', "'\\''");
    return '\'' + t + '\'';
}

QByteArray utf16(const QString& texto) {
    return QByteArray(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
}

}  // namespace

void gerarPacoteEmEtapas(const QString& caminho, const std::vector<Etapa>& etapas, int saida) {
    QByteArray s =
        "#!/bin/sh\n"
        "[ $# -eq 3 ] && [ \"$1\" = -U ] && [ \"$2\" = -Y ] && [ \"$3\" = /admin ] "
        "|| exit 2\n"
        "set -e\n";
    for (const Etapa& etapa : etapas) {
        if (etapa.atrasoMs > 0)
            s += "sleep " + QByteArray::number(etapa.atrasoMs / 1000.0, 'f', 3) + '\n';
        for (const auto& [nome, conteudo] : etapa.arquivos) {
            s += "base64 -d >" + citado(nome) + " <<'FIM_DO_ARQUIVO'\n";
            const QByteArray b64 = conteudo.toBase64();
            for (qsizetype i = 0; i < b64.size(); i += 76) s += b64.mid(i, 76) + '\n';
            s += "FIM_DO_ARQUIVO\n";
            // The time the file had in the archive, long before this run: whoever tells an
            // unpacked file from a leftover by its time is fooled, as by a real package.
            s += "touch -t 202001020304 " + citado(nome) + '\n';
        }
    }
    s += "exit " + QByteArray::number(saida) + '\n';
    escrever(caminho, s);
    QFile::setPermissions(
        caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

void gerarPacote(const QString& caminho, const std::map<QString, QByteArray>& arquivos,
                 int atrasoMs) {
    gerarPacoteEmEtapas(caminho, {{atrasoMs, arquivos}});
}

QByteArray executavelComVersao(const QString& versao10) {
    static const QRegularExpression forma(QStringLiteral("^(\\d\\d)\\.(\\d\\d)\\.(\\d{4})$"));
    const QRegularExpressionMatch m = forma.match(versao10);
    if (!m.hasMatch()) throw std::invalid_argument("version not in the form 11.01.0123");
    const QString arquivo = QStringLiteral("%1.%2.0.%3")
                                .arg(m.captured(1).toInt())
                                .arg(m.captured(2).toInt())
                                .arg(m.captured(3).toInt());
    if (arquivo.size() != 10) throw std::invalid_argument("file version would change length");

    QByteArray exe = ler(caminhoDeDados(QStringLiteral("pe/normal32.exe")));
    const std::pair<QString, QString> trocas[] = {{QStringLiteral("11.01.0123"), versao10},
                                                  {QStringLiteral("11.1.0.123"), arquivo}};
    for (const auto& [antigo, novo] : trocas) {
        const qsizetype onde = exe.indexOf(utf16(antigo));
        if (onde < 0) throw std::runtime_error("version string not found in normal32.exe");
        exe.replace(onde, antigo.size() * 2, utf16(novo));
    }
    return exe;
}

QByteArray comSobra(QByteArray executavel, qsizetype tamanho, char preenchimento) {
    if (executavel.size() < tamanho)
        executavel.append(QByteArray(tamanho - executavel.size(), preenchimento));
    return executavel;
}

}  // namespace vvz::teste
