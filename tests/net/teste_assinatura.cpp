// The check of a package's signature against keys and signatures made by the real minisign:
// both of its algorithms, what a tampered package or signature file looks like, and the strict
// reading of both files.

#include "Arquivos.h"
#include "Minisign.h"
#include "PastaLimitada.h"
#include "net/Assinatura.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <random>

using namespace vvz;
using vvz::teste::escrever;
using vvz::teste::ler;
using vvz::teste::minisign;

namespace {

// The trusted comment given to minisign with -t for all three signatures, later compared with what
// the reader extracts.
const QByteArray kComentario = "Talvo 11.01.0124, pacote de teste";

/// The keys, the package and its signatures, made once for the whole suite.
struct Material {
    // The folder is created under the system temp path. Destroying Material removes it along with
    // the keys and signatures.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/vvz-XXXXXX")};
    QByteArray chavePub;          // the whole .pub file
    QByteArray outraPub;          // the other key pair's
    QByteArray pacote;            // the bytes signed
    QByteArray assinaturaPre;     // the default, pre-hashed algorithm
    QByteArray assinaturaLegada;  // -l
    QByteArray assinaturaOutra;   // pre-hashed, by the other key

    QString em(const QString& nome) const { return dir.filePath(nome); }
    QString caminhoPacote() const { return em(QStringLiteral("Talvo110124.exe")); }
    // The second line of the .pub file is the bare base64 key. value(1) yields an empty array if
    // the file has fewer lines.
    QByteArray linhaDaChave() const { return chavePub.split('\n').value(1); }
    // Dereferences the optional without a check, so it relies on chavePub parsing, which
    // PublicKeysAreReadStrictly tests.
    ChavePublica chave() const { return *fLerChavePublica(chavePub); }
};

/// Odd bytes, the same on every run; an odd size, so no chunk size divides it.
QByteArray bytesDePacote() {
    // A fixed seed gives the same package on every run, so a failure can be reproduced.
    std::mt19937 gerador(20240117);
    // The odd size makes the last chunk of each streaming test shorter than the rest. For example,
    // chunks of 4093 give 244 full ones (998,692 bytes) and a final one of 1,311.
    QByteArray r(1'000'003, Qt::Uninitialized);
    for (char& c : r) c = static_cast<char>(gerador());
    return r;
}

class Assinaturas : public ::testing::Test {
protected:
    // Runs once for the suite. On any failure it records the reason in faltou and leaves m null,
    // so every test's SetUp skips or fails instead of dereferencing m.
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable(QStringLiteral("minisign")).isEmpty()) {
            faltou = QStringLiteral("minisign is not installed");
            return;
        }
        // Everything is built in a local object and moved into m only after all five files are
        // read back, so m is either complete or null.
        auto novo = std::make_unique<Material>();
        const Material& n = *novo;
        if (!n.dir.isValid()) {
            faltou = QStringLiteral("no temporary folder: ") + n.dir.errorString();
            return;
        }
        novo->pacote = bytesDePacote();
        escrever(n.caminhoPacote(), n.pacote);
        const QString pacote = n.caminhoPacote();
        const auto e = [&n](const char* nome) { return n.em(QString::fromLatin1(nome)); };
        const QString comentario = QString::fromUtf8(kComentario);
        // The order matters: both key pairs (-W, no password) are generated before the three
        // signatures that use them: pre-hashed, legacy (-l), and pre-hashed by the other key.
        for (const QStringList& argumentos : {
                 QStringList{"-G", "-W", "-p", e("chave.pub"), "-s", e("chave.sec")},
                 QStringList{"-G", "-W", "-p", e("outra.pub"), "-s", e("outra.sec")},
                 QStringList{"-S", "-s", e("chave.sec"), "-m", pacote, "-x", e("pre.minisig"), "-t",
                             comentario},
                 QStringList{"-S", "-l", "-s", e("chave.sec"), "-m", pacote, "-x",
                             e("legada.minisig"), "-t", comentario},
                 QStringList{"-S", "-s", e("outra.sec"), "-m", pacote, "-x", e("outra.minisig"),
                             "-t", comentario},
             }) {
            // The helper returns an empty string on success and otherwise the reason, which stops
            // the setup at the first failing call.
            faltou = minisign(argumentos);
            if (!faltou.isEmpty()) return;
        }
        novo->chavePub = ler(e("chave.pub"));
        novo->outraPub = ler(e("outra.pub"));
        novo->assinaturaPre = ler(e("pre.minisig"));
        novo->assinaturaLegada = ler(e("legada.minisig"));
        novo->assinaturaOutra = ler(e("outra.minisig"));
        m = std::move(novo);
    }
    // Releasing the material also deletes its temporary folder.
    static void TearDownTestSuite() { m.reset(); }

    // A null m means setup stopped early, and faltou says why.
    void SetUp() override {
        if (m) return;
        // On the CI machine minisign must be there: a skip would hide that nothing was checked.
        if (teste::naIntegracaoContinua()) GTEST_FAIL() << faltou.toStdString();
        GTEST_SKIP() << faltou.toStdString();
    }

    static inline std::unique_ptr<Material> m;
    static inline QString faltou;
};

/// Both algorithms, each with its signature file and its name in the failures.
struct Algoritmo {
    const char* nome;
    bool preHash;
    QByteArray Material::*assinatura;
};
const Algoritmo kAlgoritmos[] = {
    {"pre-hashed", true, &Material::assinaturaPre},
    {"legacy", false, &Material::assinaturaLegada},
};

/// The verdict of the streaming check fed those bytes in chunks of that size (0: at once).
QString emPedacos(const ChavePublica& chave, const Assinatura& assinatura, const QByteArray& bytes,
                  qsizetype pedaco, const QString& arquivo) {
    // The verifier is fed the bytes piece by piece through acrescentar, and the verdict comes from
    // concluir. An empty string means the signature matches.
    VerificadorAssinatura v(chave, assinatura);
    // Chunk size 0 means one call with all the bytes. The qMax keeps the step at 1 or more, so the
    // loop always advances.
    if (pedaco == 0) pedaco = qMax<qsizetype>(bytes.size(), 1);
    for (qsizetype i = 0; i < bytes.size(); i += pedaco) {
        // The final chunk takes whatever is left, e.g. 16,948 bytes after fifteen chunks of 65537.
        const qsizetype n = qMin(pedaco, bytes.size() - i);
        v.acrescentar(bytes.constData() + i, static_cast<std::size_t>(n));
    }
    const QString r = v.concluir(arquivo);
    // concluir must be repeatable: asking twice cannot change or lose the verdict.
    EXPECT_EQ(v.concluir(arquivo), r) << "a second call gives another verdict";
    return r;
}

// Removes only the one empty element left by a final newline. Further empty lines stay, so "a\n\n"
// gives "a" and "".
QList<QByteArray> linhasDe(const QByteArray& texto) {
    QList<QByteArray> r = texto.split('\n');
    if (!r.isEmpty() && r.back().isEmpty()) r.removeLast();
    return r;
}

// Every line, the last included, gets the terminator, so the result always ends with fim ("\n",
// "\r\n" or "\r").
QByteArray juntar(const QList<QByteArray>& linhas, const QByteArray& fim = "\n") {
    QByteArray r;
    for (const QByteArray& l : linhas) r += l + fim;
    return r;
}

/// A base64 line with its decoded bytes changed, written back in standard base64.
QByteArray recodificar(const QByteArray& linha, const std::function<void(QByteArray&)>& mudar) {
    // Re-encoding with toBase64 gives the standard padded spelling, so only the decoded bytes
    // differ from the original line.
    QByteArray bytes = QByteArray::fromBase64(linha);
    mudar(bytes);
    return bytes.toBase64();
}

/// The signature file with one of its lines changed.
QByteArray comLinha(const QByteArray& assinatura, int indice,
                    const std::function<QByteArray(const QByteArray&)>& mudar) {
    // Index 0 is the untrusted comment, 1 the signature line, 2 the trusted comment and 3 the
    // global signature. The result always ends with "\n".
    QList<QByteArray> l = linhasDe(assinatura);
    l[indice] = mudar(l[indice]);
    return juntar(l);
}

// Four combinations: each algorithm with the bare key line and with the whole .pub file. Each one
// checks the parsed fields, the file-based check, and the streaming check at five chunk sizes.
TEST_F(Assinaturas, BothAlgorithmsVerifyWithTheKeyLineOrTheWholeKeyFile) {
    const QString nomeOutra = m->em(QStringLiteral("copia.exe"));
    for (const Algoritmo& alg : kAlgoritmos) {
        for (const QByteArray& textoChave : {m->linhaDaChave(), m->chavePub}) {
            // The first 30 characters of the key text are enough to tell the key line from the
            // whole file in a failure message.
            SCOPED_TRACE(std::string(alg.nome) + ", key " + textoChave.left(30).toStdString());
            QString motivo;
            const std::optional<ChavePublica> chave = fLerChavePublica(textoChave, &motivo);
            ASSERT_TRUE(chave) << motivo.toStdString();
            const QByteArray& texto = (*m).*alg.assinatura;
            const std::optional<Assinatura> a = fLerAssinatura(texto, &motivo);
            ASSERT_TRUE(a) << motivo.toStdString();
            EXPECT_EQ(a->preHash, alg.preHash);
            EXPECT_EQ(a->id, chave->id);
            EXPECT_EQ(fComentarioConfiavel(*a), QString::fromUtf8(kComentario));

            EXPECT_EQ(fVerificarAssinatura(m->caminhoPacote(), texto, *chave), QString());
            for (const qsizetype pedaco :
                 {qsizetype(1), qsizetype(7), qsizetype(4093), qsizetype(65537), qsizetype(0)})
                EXPECT_EQ(emPedacos(*chave, *a, m->pacote, pedaco, m->caminhoPacote()), QString())
                    << "chunks of " << pedaco;
        }
    }
}

TEST_F(Assinaturas, TamperedPackagesAndSignaturesAreRefusedWithTheirReason) {
    const QByteArray idOutra = linhasDe(m->outraPub).value(0).split(' ').last();
    const QByteArray& pacote = m->pacote;
    // Each case changes the package, the signature text, or neither (a null function). The reason
    // only has to begin the verdict, since some verdicts append details such as key ids.
    const struct {
        const char* nome;
        std::function<QByteArray(const QByteArray&)> mudarPacote;  // null: the package as signed
        std::function<QByteArray(const QByteArray&)> mudarAssinatura;
        const char* motivo;
    } casos[] = {
        {"one byte of the package changed",
         [](QByteArray p) {
             // Flips the lowest bit of a byte in the middle of the 1,000,003-byte package.
             p[500'000] = static_cast<char>(p[500'000] ^ 0x01);
             return p;
         },
         nullptr, "a assinatura não confere com o pacote"},
        {"the package cut short by a byte", [](const QByteArray& p) { return p.chopped(1); },
         nullptr, "a assinatura não confere com o pacote"},
        {"one byte more at the end", [](const QByteArray& p) { return p + '\0'; }, nullptr,
         "a assinatura não confere com o pacote"},
        {"signed by the other key", nullptr, [](const QByteArray&) { return m->assinaturaOutra; },
         "a assinatura é de outra chave"},
        {"trusted comment edited", nullptr,
         [](const QByteArray& s) {
             // Changing the trusted comment leaves the package signature valid, so only the global
             // signature, which covers the comment, can catch it.
             return comLinha(s, 2, [](const QByteArray&) {
                 return QByteArray("trusted comment: Talvo 11.01.0999, pacote de teste");
             });
         },
         "o comentário confiável da assinatura não confere"},
        {"trusted comment emptied", nullptr,
         [](const QByteArray& s) {
             return comLinha(s, 2,
                             [](const QByteArray&) { return QByteArray("trusted comment: "); });
         },
         "o comentário confiável da assinatura não confere"},
        {"global signature corrupted", nullptr,
         [](const QByteArray& s) {
             return comLinha(s, 3, [](const QByteArray& l) {
                 // A damaged global signature cannot be told apart from an edited comment, so the
                 // same reason is expected.
                 return recodificar(l, [](QByteArray& b) { b[10] = static_cast<char>(~b[10]); });
             });
         },
         "o comentário confiável da assinatura não confere"},
        {"signature of the package corrupted", nullptr,
         [](const QByteArray& s) {
             return comLinha(s, 1, [](const QByteArray& l) {
                 // Byte 40 lies past the two algorithm bytes and the eight-byte key id, inside the
                 // signature itself.
                 return recodificar(l, [](QByteArray& b) { b[40] = static_cast<char>(~b[40]); });
             });
         },
         "a assinatura não confere com o pacote"},
        // The global signature does not cover the algorithm: only the check itself can catch
        // a file that claims the other one.
        {"algorithm switched", nullptr,
         [](const QByteArray& s) {
             return comLinha(s, 1, [](const QByteArray& l) {
                 // The second algorithm byte tells the formats apart: 'D' marks pre-hashed and 'd'
                 // legacy, so toggling it makes the file claim the other algorithm.
                 return recodificar(l, [](QByteArray& b) { b[1] = b[1] == 'D' ? 'd' : 'D'; });
             });
         },
         "a assinatura não confere com o pacote"},
    };
    const ChavePublica chave = m->chave();
    const QString alterado = m->em(QStringLiteral("alterado.exe"));
    // Every tampering case runs against both algorithms' signatures. The altered package is
    // rewritten to one file each time.
    for (const Algoritmo& alg : kAlgoritmos) {
        for (const auto& caso : casos) {
            SCOPED_TRACE(std::string(alg.nome) + ": " + caso.nome);
            const QByteArray bytes = caso.mudarPacote ? caso.mudarPacote(pacote) : pacote;
            escrever(alterado, bytes);
            const QByteArray texto = caso.mudarAssinatura
                                         ? caso.mudarAssinatura((*m).*alg.assinatura)
                                         : (*m).*alg.assinatura;
            const QString motivo = fVerificarAssinatura(alterado, texto, chave);
            EXPECT_TRUE(motivo.startsWith(QString::fromUtf8(caso.motivo))) << motivo.toStdString();

            // Every tampered text here is still well formed, so reading must succeed. The
            // streaming verdict must then match the file check word for word.
            const std::optional<Assinatura> a = fLerAssinatura(texto);
            ASSERT_TRUE(a);
            EXPECT_EQ(emPedacos(chave, *a, bytes, 4093, alterado), motivo);
        }
    }

    // The operator can tell which key signed: the id is the one in that key file's comment.
    const QString outra = fVerificarAssinatura(m->caminhoPacote(), m->assinaturaOutra, chave);
    // The refusal names both ids, the signer's and the expected key's, in the form fIdChave
    // prints.
    EXPECT_TRUE(outra.contains(QString::fromLatin1(idOutra))) << outra.toStdString();
    EXPECT_TRUE(outra.contains(fIdChave(chave.id))) << outra.toStdString();

    // Nothing to read is a refusal too, never a pass.
    for (const Algoritmo& alg : kAlgoritmos) {
        // A missing package yields a message that mentions the signature and names the file.
        const QString ausente = fVerificarAssinatura(m->em(QStringLiteral("nao-existe.exe")),
                                                     (*m).*alg.assinatura, chave);
        EXPECT_TRUE(ausente.contains(QStringLiteral("assinatura")) &&
                    ausente.contains(QStringLiteral("nao-existe.exe")))
            << alg.nome << ": " << ausente.toStdString();
    }
}

TEST_F(Assinaturas, SignatureFilesAreReadStrictly) {
    // A minisign signature file has exactly four lines.
    const QList<QByteArray> l = linhasDe(m->assinaturaPre);
    ASSERT_EQ(l.size(), 4);
    // The untrusted comment (which nothing signs) padded so that the whole file has exactly
    // that many bytes.
    const auto doTamanho = [&l](qsizetype total) {
        // The x's go in right after the untrusted comment's text and before its line end. total
        // must not be below the file's size.
        QByteArray r = juntar(l);
        r.insert(l[0].size(), QByteArray(total - r.size(), 'x'));
        return r;
    };
    const auto mudarBytes = [&l](int indice, const std::function<void(QByteArray&)>& mudar) {
        QList<QByteArray> c = l;
        c[indice] = recodificar(c[indice], mudar);
        return juntar(c);
    };
    // The last digit of line 2 carries two unused bits; setting one keeps the bytes but not
    // the one spelling of them.
    QByteArray naoCanonica = l[1];
    // The character just before the first '=' padding sign. This relies on the signature line
    // ending in padding.
    const qsizetype ultimo = naoCanonica.indexOf('=') - 1;
    naoCanonica[ultimo] = static_cast<char>(naoCanonica[ultimo] + 1);

    const struct {
        const char* nome;
        QByteArray texto;
        bool lida;
        // Every case that reads still verifies, the padded ones too, because the untrusted comment
        // is not signed.
        bool confere;  // when read: whether it still verifies the package
    } casos[] = {
        {"as written", juntar(l), true, true},
        {"CRLF line ends", juntar(l, "\r\n"), true, true},
        {"no final line end", juntar(l).chopped(1), true, true},
        {"CRLF, no final line end", juntar(l, "\r\n").chopped(2), true, true},
        {"empty lines at the end", juntar(l) + "\n\r\n", true, true},
        {"64 KiB exactly", doTamanho(kTamanhoMaximoAssinatura), true, true},
        {"one byte more than 64 KiB", doTamanho(kTamanhoMaximoAssinatura + 1), false, false},
        {"empty", "", false, false},
        {"global signature missing", juntar(l.mid(0, 3)), false, false},
        {"untrusted comment missing", juntar(l.mid(1)), false, false},
        {"extra line", juntar(l) + "RWQ=\n", false, false},
        {"empty line inside", juntar({l[0], l[1], "", l[2], l[3]}), false, false},
        {"lone CR line ends", juntar(l, "\r"), false, false},
        {"untrusted comment spelled otherwise", juntar({"Untrusted comment: x", l[1], l[2], l[3]}),
         false, false},
        {"trusted comment without its space",
         juntar({l[0], l[1], "trusted comment:" + l[2].mid(17), l[3]}), false, false},
        {"not base64", juntar({l[0], "*" + l[1].mid(1), l[2], l[3]}), false, false},
        {"space after the base64", juntar({l[0], l[1] + " ", l[2], l[3]}), false, false},
        {"padding missing", juntar({l[0], l[1].chopped(1), l[2], l[3]}), false, false},
        {"unused bits set", juntar({l[0], naoCanonica, l[2], l[3]}), false, false},
        {"signature line a byte long", mudarBytes(1, [](QByteArray& b) { b += 'x'; }), false,
         false},
        {"signature line a byte short", mudarBytes(1, [](QByteArray& b) { b.chop(1); }), false,
         false},
        {"global signature a byte short", mudarBytes(3, [](QByteArray& b) { b.chop(1); }), false,
         false},
        {"algorithm Xx", mudarBytes(1, [](QByteArray& b) { b.replace(0, 2, "Xx"); }), false, false},
        {"public key instead", m->chavePub, false, false},
    };
    const ChavePublica chave = m->chave();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QString motivo;
        const std::optional<Assinatura> a = fLerAssinatura(caso.texto, &motivo);
        // A mismatch in readability stops the test, since a reads the wrong way round would make
        // the checks below meaningless.
        ASSERT_EQ(a.has_value(), caso.lida) << motivo.toStdString();
        const QString veredito = fVerificarAssinatura(m->caminhoPacote(), caso.texto, chave);
        if (!caso.lida) {
            EXPECT_FALSE(motivo.isEmpty());
            // The file check reads the signature before verifying, so an unreadable one always
            // gives this fixed prefix followed by the reader's own reason.
            EXPECT_EQ(veredito, QStringLiteral("a assinatura não pôde ser lida: ") + motivo);
            continue;
        }
        EXPECT_EQ(veredito.isEmpty(), caso.confere) << veredito.toStdString();
        if (caso.confere) {
            // A verified signature also hands back the trusted comment as raw bytes.
            EXPECT_EQ(a->comentarioConfiavel, kComentario);
        }
    }
}

TEST_F(Assinaturas, PublicKeysAreReadStrictly) {
    // The .pub file is a comment line followed by the key line.
    const QList<QByteArray> p = linhasDe(m->chavePub);
    ASSERT_EQ(p.size(), 2);
    const QByteArray& linha = p[1];
    // Changes the decoded key bytes and re-encodes them in standard form, so only their length or
    // algorithm is wrong.
    const auto comBytes = [&linha](const std::function<void(QByteArray&)>& mudar) {
        return recodificar(linha, mudar);
    };
    const struct {
        const char* nome;
        QByteArray texto;
        bool lida;
    } casos[] = {
        {"the key line", linha, true},
        {"the key line and its end", linha + "\n", true},
        {"the key line and CRLF", linha + "\r\n", true},
        {"the whole file", m->chavePub, true},
        {"the whole file with CRLF", juntar(p, "\r\n"), true},
        {"empty", "", false},
        {"only the comment", p[0] + "\n", false},
        {"a space before", " " + linha, false},
        {"a space after", linha + " ", false},
        {"another first line", juntar({"comment: x", linha}), false},
        {"two key lines", juntar({linha, linha}), false},
        {"comment, key and more", juntar({p[0], linha, linha}), false},
        {"not base64", "*" + linha.mid(1), false},
        {"a byte long", comBytes([](QByteArray& b) { b += 'x'; }), false},
        {"a byte short", comBytes([](QByteArray& b) { b.chop(1); }), false},
        {"algorithm Xx", comBytes([](QByteArray& b) { b.replace(0, 2, "Xx"); }), false},
        {"a signature file instead", m->assinaturaPre, false},
        {"a signature line instead", linhasDe(m->assinaturaPre)[1], false},
    };
    const ChavePublica esperada = m->chave();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QString motivo;
        const std::optional<ChavePublica> chave = fLerChavePublica(caso.texto, &motivo);
        ASSERT_EQ(chave.has_value(), caso.lida) << motivo.toStdString();
        if (!caso.lida) {
            EXPECT_FALSE(motivo.isEmpty());
            continue;
        }
        // The bare line, the whole file and the CRLF spellings must all give the same id and key.
        EXPECT_EQ(chave->id, esperada.id);
        EXPECT_EQ(chave->chave, esperada.chave);
    }
    // The id shown is the one the key file's comment names.
    EXPECT_TRUE(p[0].endsWith(fIdChave(esperada.id).toLatin1())) << p[0].toStdString();
}

}  // namespace

// A download hands over the BLAKE2b-512 digest it took as the bytes arrived: the pre-hashed
// signature is checked against it without reading the package again; a legacy one, which is
// over the bytes themselves, still reads the file.
TEST_F(Assinaturas, TheDigestTakenOnArrivalServesThePreHashedSignature) {
    // The digest the pre-hashed algorithm signs, taken here the way a download would take it from
    // the bytes as they arrive.
    const QByteArray resumo = QCryptographicHash::hash(m->pacote, QCryptographicHash::Blake2b_512);
    const QByteArray outro = QCryptographicHash::hash("outro", QCryptographicHash::Blake2b_512);
    const QString semArquivo = m->em(QStringLiteral("nao-existe"));
    // The path does not exist, yet the pre-hashed signature passes: the digest alone is checked
    // and the file is never opened.
    EXPECT_EQ(fVerificarAssinaturaDoResumo(semArquivo, resumo, m->assinaturaPre, m->chave()), "");
    EXPECT_EQ(fVerificarAssinaturaDoResumo(semArquivo, outro, m->assinaturaPre, m->chave()),
              QStringLiteral("a assinatura não confere com o pacote"));
    // The key check comes before the digest is used, so the other key's signature is refused by
    // its key even with the right digest.
    EXPECT_TRUE(fVerificarAssinaturaDoResumo(semArquivo, resumo, m->assinaturaOutra, m->chave())
                    .startsWith(QStringLiteral("a assinatura é de outra chave")));
    // A legacy signature ignores the digest handed over and reads the file itself, so a wrong
    // digest still passes with the real package.
    EXPECT_EQ(
        fVerificarAssinaturaDoResumo(m->caminhoPacote(), outro, m->assinaturaLegada, m->chave()),
        "");
}
