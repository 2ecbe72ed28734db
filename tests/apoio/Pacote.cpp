/*
 * Builds update packages for the tests in two ways. gerarPacoteEmEtapas writes a shell script
 * whose steps decode embedded base64 files. gerarPacote7z packs real files with the 7z tool, can
 * corrupt the archive using the listing parsed by itensListados and danificar, and prepends a
 * console self-extractor module; a short script checks the arguments and then execs it.
 * executavelComVersao patches UTF-16 version strings in a PE fixture, and comSobra pads an
 * executable to a given size.
 */
#include "Pacote.h"

#include "Arquivos.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>
#include <stdexcept>

namespace vvz::teste {

namespace {

/// A word the shell takes literally, whatever the name holds.
QByteArray citado(const QString& texto) {
    QByteArray t = texto.toUtf8();
    // Inside single quotes only the quote itself is special, so each one is closed, escaped and
    // reopened: a'b becomes 'a'\''b'.
    t.replace('\'', "'\\''");
    return '\'' + t + '\'';
}

QByteArray utf16(const QString& texto) {
    // The UTF-16 code units in host byte order, two bytes per character, which is the form
    // searched for in the executable's version resource.
    return QByteArray(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2);
}

/// Long before any run, as an archive's files are: see gerarPacoteEmEtapas.
QDateTime horaDoArquivo() {
    return QDateTime(QDate(2020, 1, 2), QTime(3, 4));
}

QString moduloSfx() {
    // Probes the two usual install locations. An empty result makes gerarPacote7z fail the test.
    for (const char* c : {"/usr/lib/p7zip/7zCon.sfx", "/usr/libexec/p7zip/7zCon.sfx"})
        if (QFileInfo::exists(QString::fromLatin1(c))) return QString::fromLatin1(c);
    return {};
}

/// 7z's output, or nothing (and a test failure) when it did not end well.
std::optional<QByteArray> rodar7z(const QString& programa, const QString& pasta,
                                  const QStringList& argumentos) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    // Output and errors are merged, so both the failure message and the listing come from readAll.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "7z " << argumentos.join(QLatin1Char(' ')).toStdString()
                      << " failed: " << p.readAll().toStdString();
        return std::nullopt;
    }
    return p.readAll();
}

/// One file as "7z l -slt" lists it.
struct ItemDoArquivo {
    QString caminho;
    qint64 tamanho = 0, empacotado = 0;
    int bloco = -1;
};

std::vector<ItemDoArquivo> itensListados(const QByteArray& listagem) {
    std::vector<ItemDoArquivo> itens;
    // In -slt output the per-file records follow a line of ten dashes; mid(inicio + 12) skips that
    // newline, the dashes and the next newline. Without the line the result is empty.
    const qsizetype inicio = listagem.indexOf("\n----------\n");
    if (inicio < 0) return itens;
    for (const QByteArray& linha : listagem.mid(inicio + 12).split('\n')) {
        const auto valor = [&](const char* chave) -> std::optional<QByteArray> {
            if (!linha.startsWith(chave)) return std::nullopt;
            return linha.mid(qstrlen(chave)).trimmed();
        };
        // Each "Path = " line starts a new item, and the following fields fill the last item.
        // Lines before the first path are ignored.
        if (const auto v = valor("Path = ")) itens.push_back({QString::fromUtf8(*v)});
        if (itens.empty()) continue;
        if (const auto v = valor("Size = ")) itens.back().tamanho = v->toLongLong();
        if (const auto v = valor("Packed Size = ")) itens.back().empacotado = v->toLongLong();
        // An item whose Block value is empty keeps bloco -1, and danificar passes over it.
        if (const auto v = valor("Block = "); v && !v->isEmpty()) itens.back().bloco = v->toInt();
    }
    return itens;
}

/// Overwrites bytes in the middle of the largest file's data, which lies stored as it is in a
/// non-solid archive: its own block, after the 32-byte signature header and the blocks before it.
bool danificar(QByteArray& arquivo7z, const QByteArray& listagem,
               const std::map<QString, QByteArray>& arquivos) {
    const std::vector<ItemDoArquivo> itens = itensListados(listagem);
    const ItemDoArquivo* alvo = nullptr;
    for (const ItemDoArquivo& item : itens)
        if (item.bloco >= 0 && (!alvo || item.tamanho > alvo->tamanho)) alvo = &item;
    if (!alvo || alvo->tamanho == 0 || !arquivos.count(alvo->caminho)) {
        ADD_FAILURE() << "no file with data to spoil in the package";
        return false;
    }
    // With -ms=off the blocks lie one after another in block order. The target's offset is
    // therefore 32 plus the packed sizes of all lower blocks: with blocks 0 and 1 packing 100 and
    // 50 bytes, block 2 starts at 182.
    qint64 onde = 32;
    for (const ItemDoArquivo& item : itens)
        if (item.bloco >= 0 && item.bloco < alvo->bloco) onde += item.empacotado;
    // Stored with -mx=0, the packed bytes equal the file, so comparing them confirms the computed
    // offset before anything is overwritten.
    if (arquivo7z.mid(onde, alvo->tamanho) != arquivos.at(alvo->caminho)) {
        ADD_FAILURE() << "the stored data of " << alvo->caminho.toStdString()
                      << " is not where the archive's listing puts it";
        return false;
    }
    const qint64 meio = onde + alvo->tamanho / 2;
    // Inverts up to 16 bytes from the middle, clipped at the file's end. A 10-byte file at offset
    // 32 has bytes 37 to 41 flipped.
    for (qint64 i = meio; i < qMin(meio + 16, onde + alvo->tamanho); ++i)
        arquivo7z[i] = static_cast<char>(~arquivo7z[i]);
    return true;
}

}  // namespace

void gerarPacoteEmEtapas(const QString& caminho, const std::vector<Etapa>& etapas, int saida) {
    // The argument check exits 2 before anything is written. set -e then ends the script at the
    // first failing decode or touch, with that command's status.
    QByteArray s =
        "#!/bin/sh\n"
        "[ $# -eq 3 ] && [ \"$1\" = -U ] && [ \"$2\" = -Y ] && [ \"$3\" = /admin ] "
        "|| exit 2\n"
        "set -e\n";
    for (const Etapa& etapa : etapas) {
        if (etapa.atrasoMs > 0)
            s += "sleep " + QByteArray::number(etapa.atrasoMs / 1000.0, 'f', 3) + '\n';
        for (const auto& [nome, conteudo] : etapa.arquivos) {
            // The quoted delimiter stops the shell from expanding anything in the base64 body.
            // Output goes straight to the final name, so the file can be seen while it is half
            // written.
            s += "base64 -d >" + citado(nome) + " <<'FIM_DO_ARQUIVO'\n";
            const QByteArray b64 = conteudo.toBase64();
            // Base64 split into lines of 76 characters.
            for (qsizetype i = 0; i < b64.size(); i += 76) s += b64.mid(i, 76) + '\n';
            s += "FIM_DO_ARQUIVO\n";
            // The time the file had in the archive, long before this run: whoever tells an
            // unpacked file from a leftover by its time is fooled, as by a real package.
            s += "touch -t 202001020304 " + citado(nome) + '\n';
        }
    }
    // Reached only when every step succeeded. The script then ends with the requested status.
    s += "exit " + QByteArray::number(saida) + '\n';
    escrever(caminho, s);
    // Read and write for the owner, read for the others, and no execute bit for anyone.
    QFile::setPermissions(
        caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

void gerarPacote(const QString& caminho, const std::map<QString, QByteArray>& arquivos,
                 int atrasoMs) {
    // A single step holding every file.
    gerarPacoteEmEtapas(caminho, {{atrasoMs, arquivos}});
}

bool gerarPacote7z(const QString& caminho, const std::map<QString, QByteArray>& arquivos,
                   Defeito defeito, const std::map<QString, int>& modos) {
    // 7za is the fallback when 7z is not on the path.
    QString sete = QStandardPaths::findExecutable(QStringLiteral("7z"));
    if (sete.isEmpty()) sete = QStandardPaths::findExecutable(QStringLiteral("7za"));
    const QString modulo = moduloSfx();
    if (sete.isEmpty() || modulo.isEmpty()) {
        ADD_FAILURE() << "a real self-extracting package needs 7z and its console module "
                         "7zCon.sfx (Debian: p7zip-full)";
        return false;
    }

    QTemporaryDir dir;
    if (!dir.isValid()) throw std::runtime_error("no temporary folder");
    const QString origem = dir.filePath(QStringLiteral("arquivos"));
    QDir().mkpath(origem);
    QStringList nomes;
    for (const auto& [nome, conteudo] : arquivos) {
        const QString alvo = origem + QLatin1Char('/') + nome;
        QDir().mkpath(QFileInfo(alvo).path());
        QFile f(alvo);
        // Flushing before setting the time matters: data still buffered and written at close would
        // move the modification time again.
        if (!f.open(QIODevice::WriteOnly) || f.write(conteudo) != conteudo.size() || !f.flush() ||
            !f.setFileTime(horaDoArquivo(), QFileDevice::FileModificationTime))
            throw std::runtime_error("cannot write " + alvo.toStdString());
        f.close();
        if (const auto modo = modos.find(nome); modo != modos.end())
            ::chmod(QFile::encodeName(alvo).constData(), static_cast<mode_t>(modo->second));
        nomes << nome;
    }

    // Stored when spoiled, so the spoiled file keeps its size and its version strings and only
    // the CRC tells; one block per file, so the spoiled bytes belong to one file only.
    const QString arquivo7z = dir.filePath(QStringLiteral("pacote.7z"));
    // Stored (-mx=0) only for the spoiled case. Otherwise -mx=1 compresses fast.
    const QString nivel =
        defeito == Defeito::arquivoDanificado ? QStringLiteral("-mx=0") : QStringLiteral("-mx=1");
    if (!rodar7z(sete, origem,
                 QStringList{QStringLiteral("a"), QStringLiteral("-t7z"), nivel,
                             QStringLiteral("-ms=off"), QStringLiteral("-bd"), QStringLiteral("-y"),
                             arquivo7z, QStringLiteral("--")} +
                     nomes))
        return false;
    QByteArray dados = ler(arquivo7z);
    if (defeito == Defeito::arquivoDanificado) {
        const auto listagem =
            rodar7z(sete, origem, {QStringLiteral("l"), QStringLiteral("-slt"), arquivo7z});
        // The listing is needed only to locate the bytes to spoil. Either failure has already been
        // reported as a test failure.
        if (!listagem || !danificar(dados, *listagem, arquivos)) return false;
    }

    const QFileInfo pacote(caminho);
    // A hidden name beside the package: Versoes/X.EXE gets Versoes/.X.EXE.sfx.
    const QString sfx = QLatin1Char('.') + pacote.fileName() + QStringLiteral(".sfx");
    const QString caminhoSfx = pacote.dir().filePath(sfx);
    // The module bytes followed by the archive form the self-extractor, which is then made
    // executable.
    escrever(caminhoSfx, ler(modulo) + dados);
    ::chmod(QFile::encodeName(caminhoSfx).constData(), 0755);

    // exec: the process the updater waits for is the self-extractor itself.
    escrever(caminho,
             "#!/bin/sh\n"
             "[ $# -eq 3 ] && [ \"$1\" = -U ] && [ \"$2\" = -Y ] && [ \"$3\" = /admin ] && "
             "exec \"$(dirname -- \"$0\")\"/" +
                 citado(sfx) + " -y; exit 2\n");
    // Same permissions as the scripted packages: no execute bit.
    QFile::setPermissions(
        caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

QByteArray executavelComVersao(const QString& versao10) {
    // Exactly two digits, two digits and four digits, separated by dots.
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
        // Only the first occurrence of each string is replaced. A missing string throws instead of
        // returning an unchanged copy.
        const qsizetype onde = exe.indexOf(utf16(antigo));
        if (onde < 0) throw std::runtime_error("version string not found in normal32.exe");
        exe.replace(onde, antigo.size() * 2, utf16(novo));
    }
    return exe;
}

QByteArray comSobra(QByteArray executavel, qsizetype tamanho, char preenchimento) {
    // Only grows the data. An executable already at or above tamanho comes back unchanged.
    if (executavel.size() < tamanho)
        executavel.append(QByteArray(tamanho - executavel.size(), preenchimento));
    return executavel;
}

}  // namespace vvz::teste
