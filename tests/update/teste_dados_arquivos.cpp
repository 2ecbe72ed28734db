// The version data of executables and whether an image is whole: real PE fixtures
// (tests/data/pe, rebuilt by gerar.sh), copies of them edited byte by byte, and hostile images
// built in memory.

#include "Arquivos.h"
#include "platform/VersaoPE.h"
#include "update/DadosArquivos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace vvz;
using vvz::plataforma::InfoVersao;
using vvz::plataforma::lerInfoVersao;
using vvz::teste::PastaAtual;

namespace {

QString fixture(const QString& nome) {
    return teste::caminhoDeDados(QStringLiteral("pe/") + nome);
}

InfoVersao lerBytes(const std::vector<std::uint8_t>& b) {
    return lerInfoVersao(b.data(), b.size());
}

InfoVersao dados(const DadosArquivos& d) {
    return {d.Available(),
            d.CompanyName().toStdString(),
            d.FileDescription().toStdString(),
            d.ProductName().toStdString(),
            d.ProductVersion().toStdString(),
            d.FileVersion().toStdString()};
}

void esperarIgual(const InfoVersao& obtido, const InfoVersao& esperado) {
    EXPECT_EQ(obtido.disponivel, esperado.disponivel);
    EXPECT_EQ(obtido.companyName, esperado.companyName);
    EXPECT_EQ(obtido.fileDescription, esperado.fileDescription);
    EXPECT_EQ(obtido.productName, esperado.productName);
    EXPECT_EQ(obtido.productVersion, esperado.productVersion);
    EXPECT_EQ(obtido.fileVersion, esperado.fileVersion);
}

const InfoVersao magnus{true,           "Talvo Sistemas Ltda.", "Talvo Magnus — Gestão de Lojas",
                        "Talvo Magnus", "11.01.0123",           "11.1.0.123"};
const InfoVersao semVersao{};
const InfoVersao semTextos{true, "", "", "", "", ""};

}  // namespace

TEST(DadosArquivos, FixturesReadAsTheSystemDoes) {
    // The strings agree with exiftool's reading of each fixture, except where only the first
    // translation counts: exiftool lists every string table whatever the translation says.
    const struct {
        const char* arquivo;
        InfoVersao esperado;
    } casos[] = {
        {"normal32.exe", magnus},
        {"normal64.exe", magnus},
        {"caixa_trocada.exe",
         {true, "Talvo Sistemas Ltda.", "Preparo", "Talvo Magnus", "11.01.0123", "11.1.0.123"}},
        {"texto_vazio.exe", {true, "", "Talvo OF", "Talvo OF", "11.01.0123", "11.1.0.123"}},
        {"outra_lingua.exe", semTextos},
        {"sem_traducao.exe", semTextos},
        {"sem_versao.exe", semVersao},
        {"sem_recursos.exe", semVersao},
        {"truncado.exe", semVersao},
        {"gerar.sh", semVersao},
        {"nao_existe.exe", semVersao},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.arquivo);
        DadosArquivos d;
        d.setFullPathName(fixture(QString::fromLatin1(caso.arquivo)));
        esperarIgual(dados(d), caso.esperado);

        // The reader of bytes, which the fuzzer drives, must see the same.
        const QByteArray b = teste::ler(fixture(QString::fromLatin1(caso.arquivo)));
        esperarIgual(lerInfoVersao(reinterpret_cast<const std::uint8_t*>(b.constData()),
                                   static_cast<std::size_t>(b.size())),
                     caso.esperado);
    }
}

TEST(DadosArquivos, EachReadingReplacesEveryValue) {
    DadosArquivos d;
    esperarIgual(dados(d), semVersao);
    EXPECT_EQ(d.FullPathName(), QString());

    d.setFullPathName(fixture(QStringLiteral("normal32.exe")));
    esperarIgual(dados(d), magnus);
    d.setFullPathName(fixture(QStringLiteral("sem_versao.exe")));
    esperarIgual(dados(d), semVersao);
    d.setFullPathName(fixture(QStringLiteral("normal32.exe")));
    esperarIgual(dados(d), magnus);
    d.Busca_Informacoes_do_Arquivo();
    esperarIgual(dados(d), magnus);

    // An empty path cannot be resolved: nothing changes.
    d.setFullPathName(QString());
    EXPECT_EQ(d.FullPathName(), fixture(QStringLiteral("normal32.exe")));
    esperarIgual(dados(d), magnus);
}

TEST(DadosArquivos, RelativePathsResolveAgainstTheCurrentDirectory) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Loja")));
    ASSERT_TRUE(
        QFile::copy(fixture(QStringLiteral("normal64.exe")), dir.filePath("Loja/Talvo.exe")));
    PastaAtual atual(dir.path());
    const QString base = QDir::currentPath();

    DadosArquivos d;
    d.setFullPathName(QStringLiteral("Loja/../Loja/./Talvo.exe"));
    EXPECT_EQ(d.FullPathName(), base + QStringLiteral("/Loja/Talvo.exe"));
    esperarIgual(dados(d), magnus);

    // ".." stops at the root.
    d.setFullPathName(QStringLiteral("/../..") + base + QStringLiteral("/Loja/Talvo.exe"));
    EXPECT_EQ(d.FullPathName(), base + QStringLiteral("/Loja/Talvo.exe"));
    EXPECT_TRUE(d.Available());

    // Names match whatever their case, and the path is kept as asked for.
    d.setFullPathName(QStringLiteral("LOJA/TALVO.EXE"));
    EXPECT_EQ(d.FullPathName(), base + QStringLiteral("/LOJA/TALVO.EXE"));
    esperarIgual(dados(d), magnus);

    // No existence check: a missing file resolves and has no version resource.
    d.setFullPathName(QStringLiteral("nada/../falta.exe"));
    EXPECT_EQ(d.FullPathName(), base + QStringLiteral("/falta.exe"));
    esperarIgual(dados(d), semVersao);
}

TEST(DadosArquivos, DotDotAfterALinkClimbsFromWhereTheLinkLeads) {
    // The runs open "link/../Talvo.exe" as the system does: the parent of the link's target.
    // The version must be read from that same file, not from the one a textual fold names.
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("real/sub")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real/sub")),
                            dir.filePath(QStringLiteral("link"))));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("normal64.exe")),
                            dir.filePath(QStringLiteral("real/Talvo.exe"))));
    ASSERT_TRUE(QFile::copy(fixture(QStringLiteral("sem_versao.exe")),
                            dir.filePath(QStringLiteral("Talvo.exe"))));
    const QString pedido = dir.filePath(QStringLiteral("link/../Talvo.exe"));
    ASSERT_EQ(teste::ler(pedido), teste::ler(dir.filePath(QStringLiteral("real/Talvo.exe"))));

    DadosArquivos d;
    d.setFullPathName(pedido);
    esperarIgual(dados(d), magnus);
    EXPECT_EQ(d.FullPathName(),
              QFileInfo(dir.filePath(QStringLiteral("real"))).canonicalFilePath() +
                  QStringLiteral("/Talvo.exe"));
}

namespace {

// Hostile images are built around a sound one and then broken in one place each.

void poe16(std::vector<std::uint8_t>& b, std::size_t p, std::uint32_t v) {
    b[p] = static_cast<std::uint8_t>(v);
    b[p + 1] = static_cast<std::uint8_t>(v >> 8);
}

void poe32(std::vector<std::uint8_t>& b, std::size_t p, std::uint32_t v) {
    poe16(b, p, v & 0xFFFF);
    poe16(b, p + 2, v >> 16);
}

/// One node of a version block, its lengths filled in; a string value counts its WORDs.
std::vector<std::uint8_t> no(const std::u16string& chave, const std::vector<std::uint8_t>& valor,
                             std::uint16_t comprimentoValor, std::uint16_t tipo,
                             const std::vector<std::vector<std::uint8_t>>& filhos = {}) {
    std::vector<std::uint8_t> b(6);
    poe16(b, 2, comprimentoValor);
    poe16(b, 4, tipo);
    for (char16_t c : chave + u'\0') {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    b.resize((b.size() + 3) & ~std::size_t{3});
    b.insert(b.end(), valor.begin(), valor.end());
    for (const auto& f : filhos) {
        b.resize((b.size() + 3) & ~std::size_t{3});
        b.insert(b.end(), f.begin(), f.end());
    }
    poe16(b, 0, static_cast<std::uint32_t>(b.size()));
    return b;
}

std::vector<std::uint8_t> texto(const std::u16string& chave, const std::u16string& valor) {
    std::vector<std::uint8_t> v;
    for (char16_t c : valor + u'\0') {
        v.push_back(static_cast<std::uint8_t>(c));
        v.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return no(chave, v, static_cast<std::uint16_t>(valor.size() + 1), 1);
}

std::vector<std::uint8_t> versao(const std::vector<std::vector<std::uint8_t>>& tabela,
                                 std::vector<std::uint8_t> traducao = {0x16, 0x04, 0xE4, 0x04}) {
    std::vector<std::uint8_t> fixo(52);
    poe32(fixo, 0, 0xFEEF04BD);
    return no(u"VS_VERSION_INFO", fixo, 52, 0,
              {no(u"StringFileInfo", {}, 0, 1, {no(u"041604E4", {}, 0, 1, tabela)}),
               no(u"VarFileInfo", {}, 0, 1,
                  {no(u"Translation", traducao, static_cast<std::uint16_t>(traducao.size()), 0)})});
}

// Where the pieces of the image below lie in the file.
constexpr std::size_t posRecursos = 0x200;  // the resource section; its RVA is 0x1000
constexpr std::size_t posDadosVersao = posRecursos + 0x48;
constexpr std::size_t posBloco = posRecursos + 0x58;

/// A PE32 image whose only section holds the resource tree (type 16, name 1, language 0416)
/// and the version block.
std::vector<std::uint8_t> imagem(const std::vector<std::uint8_t>& bloco) {
    std::vector<std::uint8_t> b(posBloco + bloco.size());
    b[0] = 'M';
    b[1] = 'Z';
    poe32(b, 0x3C, 0x40);
    b[0x40] = 'P';
    b[0x41] = 'E';
    poe16(b, 0x44, 0x14C);  // i386
    poe16(b, 0x46, 1);      // one section
    poe16(b, 0x54, 0xE0);   // optional header size
    const std::size_t opc = 0x58;
    poe16(b, opc, 0x10B);
    poe32(b, opc + 92, 16);  // data directories
    const auto tamanhoSecao = static_cast<std::uint32_t>(b.size() - posRecursos);
    poe32(b, opc + 96 + 16, 0x1000);
    poe32(b, opc + 96 + 20, tamanhoSecao);
    const std::size_t secao = opc + 0xE0;
    std::copy_n(".rsrc", 5, b.begin() + static_cast<std::ptrdiff_t>(secao));
    poe32(b, secao + 8, tamanhoSecao);
    poe32(b, secao + 12, 0x1000);
    poe32(b, secao + 16, tamanhoSecao);
    poe32(b, secao + 20, posRecursos);

    const std::uint32_t diretorios[][2] = {{16, 0x80000018}, {1, 0x80000030}, {0x416, 0x48}};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t d = posRecursos + i * 0x18;
        poe16(b, d + 14, 1);
        poe32(b, d + 16, diretorios[i][0]);
        poe32(b, d + 20, diretorios[i][1]);
    }
    poe32(b, posDadosVersao, 0x1058);
    poe32(b, posDadosVersao + 4, static_cast<std::uint32_t>(bloco.size()));
    std::copy(bloco.begin(), bloco.end(), b.begin() + posBloco);
    return b;
}

/// The file reader's view of the bytes written to a file.
InfoVersao lerArquivo(const QTemporaryDir& dir, const std::vector<std::uint8_t>& b) {
    const QString caminho = dir.filePath(QStringLiteral("imagem.exe"));
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size()));
    f.close();
    return plataforma::lerInfoVersaoArquivo(caminho.toStdString());
}

/// Where the node with that key starts in the bytes.
std::size_t posicaoNo(const std::vector<std::uint8_t>& b, const std::u16string& chave) {
    std::vector<std::uint8_t> procura;
    for (char16_t c : chave) {
        procura.push_back(static_cast<std::uint8_t>(c));
        procura.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    const auto p = std::search(b.begin(), b.end(), procura.begin(), procura.end());
    return static_cast<std::size_t>(p - b.begin()) - 6;
}

}  // namespace

TEST(DadosArquivos, BuiltImageReadsLikeTheFixtures) {
    const auto b = imagem(versao({texto(u"ProductVersion", u"11.01.0123"),
                                  texto(u"CompanyName", u"Talvo \u00e7 \U0001F600 \xD800x")}));
    const InfoVersao info = lerBytes(b);
    EXPECT_TRUE(info.disponivel);
    EXPECT_EQ(info.productVersion, "11.01.0123");
    // UTF-16 to UTF-8, a pair of surrogates as one character and a lone one replaced.
    EXPECT_EQ(info.companyName, "Talvo \xC3\xA7 \xF0\x9F\x98\x80 \xEF\xBF\xBDx");
}

TEST(DadosArquivos, HostileBytesNeverReadPastTheirBounds) {
    const auto sao = versao(
        {texto(u"ProductVersion", u"11.01.0123"), texto(u"CompanyName", u"Talvo Sistemas Ltda.")});
    const std::size_t tabela = posicaoNo(imagem(sao), u"041604E4");
    const std::size_t companyName = posicaoNo(imagem(sao), u"CompanyName");

    const auto alterada = [&](auto mudar) {
        auto b = imagem(sao);
        mudar(b);
        return b;
    };
    const struct {
        const char* caso;
        std::vector<std::uint8_t> bytes;
        bool disponivel;
        std::string productVersion;
        std::string companyName;
    } casos[] = {
        {"zero length", {}, false, "", ""},
        {"MZ only", {'M', 'Z'}, false, "", ""},
        {"e_lfanew past the end", alterada([](auto& b) { poe32(b, 0x3C, 0xFFFFFFF0); }), false, "",
         ""},
        {"optional header of unknown kind", alterada([](auto& b) { poe16(b, 0x58, 0x107); }), false,
         "", ""},
        {"section table beyond the file", alterada([](auto& b) { poe16(b, 0x46, 0xFFFF); }), true,
         "11.01.0123", "Talvo Sistemas Ltda."},
        {"entry count of 0xFFFF", alterada([](auto& b) {
             poe16(b, posRecursos + 12, 0xFFFF);
             poe16(b, posRecursos + 14, 0xFFFF);
         }),
         true, "11.01.0123", "Talvo Sistemas Ltda."},
        {"self-referencing subdirectory",
         alterada([](auto& b) { poe32(b, posRecursos + 20, 0x80000000); }), false, "", ""},
        {"language entry taken for a directory",
         alterada([](auto& b) { poe32(b, posRecursos + 0x30 + 20, 0x80000000); }), false, "", ""},
        {"data past the end of the file",
         alterada([](auto& b) { poe32(b, posDadosVersao + 4, 0x100000); }), false, "", ""},
        {"data RVA outside every section",
         alterada([](auto& b) { poe32(b, posDadosVersao, 0x7FFFFFF0); }), false, "", ""},
        {"root longer than the resource", alterada([](auto& b) { poe16(b, posBloco, 0xFFFF); }),
         true, "11.01.0123", "Talvo Sistemas Ltda."},
        {"child longer than its parent", alterada([&](auto& b) { poe16(b, companyName, 0x400); }),
         true, "11.01.0123", ""},
        {"string table longer than its parent", alterada([&](auto& b) { poe16(b, tabela, 0x400); }),
         true, "", ""},
        {"node length below its header", alterada([&](auto& b) { poe16(b, tabela, 2); }), true, "",
         ""},
        {"string of length 0", alterada([&](auto& b) { poe16(b, companyName + 2, 0); }), true,
         "11.01.0123", ""},
        {"translation shorter than one entry",
         imagem(versao({texto(u"ProductVersion", u"11.01.0123")}, {0x16, 0x04})), true, "", ""},
        {"translation of length 0", imagem(versao({texto(u"ProductVersion", u"1")}, {})), true, "",
         ""},
    };
    QTemporaryDir dir;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const InfoVersao info = lerBytes(caso.bytes);
        EXPECT_EQ(info.disponivel, caso.disponivel);
        EXPECT_EQ(info.productVersion, caso.productVersion);
        EXPECT_EQ(info.companyName, caso.companyName);
        // The reader of files, which reads by position and in windows, keeps the same bounds.
        esperarIgual(lerArquivo(dir, caso.bytes), info);
    }
}

TEST(DadosArquivos, FileReaderFindsThePiecesWhereverTheyLie) {
    // The file reader takes the headers from the first bytes and the resource section in one
    // more read: pieces past the first, beyond a section larger than one read, or cut short by
    // the end of the file must read as the reader of bytes reads them.
    const auto sao =
        imagem(versao({texto(u"ProductVersion", u"11.01.0123"), texto(u"CompanyName", u"Talvo")}));
    const std::size_t secao = 0x58 + 0xE0;
    const auto abrir = [](std::vector<std::uint8_t> b, std::size_t onde, std::size_t n) {
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(onde), n, 0);
        return b;
    };
    // The whole image after the DOS header moved by n bytes.
    const auto peLonge = [&](std::size_t n) {
        auto b = abrir(sao, 0x40, n);
        poe32(b, 0x3C, static_cast<std::uint32_t>(0x40 + n));
        poe32(b, secao + n + 20, static_cast<std::uint32_t>(posRecursos + n));
        return b;
    };
    // The resource section moved by n bytes in the file.
    const auto secaoLonge = [&](std::size_t n) {
        auto b = abrir(sao, posRecursos, n);
        poe32(b, secao + 20, static_cast<std::uint32_t>(posRecursos + n));
        return b;
    };
    // n bytes between the resource tree and the version block, inside the section.
    const auto blocoLonge = [&](std::size_t n) {
        auto b = abrir(sao, posBloco, n);
        const auto tamanho = static_cast<std::uint32_t>(b.size() - posRecursos);
        poe32(b, 0x58 + 96 + 20, tamanho);
        poe32(b, secao + 8, tamanho);
        poe32(b, secao + 16, tamanho);
        poe32(b, posDadosVersao, static_cast<std::uint32_t>(0x1058 + n));
        return b;
    };
    const auto cortado = [](std::vector<std::uint8_t> b, std::size_t falta) {
        b.resize(b.size() - falta);
        return b;
    };
    const struct {
        const char* caso;
        std::vector<std::uint8_t> bytes;
    } casos[] = {
        {"all in the first bytes", sao},
        {"headers past the first 4 KiB", peLonge(5000)},
        {"headers across the 4 KiB mark", peLonge(4096 - 0x40 - 20)},
        {"section far into the file", secaoLonge(300000)},
        {"block past a read's reach", blocoLonge(5 * 1024 * 1024)},
        {"block across a read's end", blocoLonge(4 * 1024 * 1024 - 0x58 - 20)},
        {"block cut by the end of the file", cortado(blocoLonge(70000), 8)},
        {"section cut by the end of the file", cortado(secaoLonge(70000), 0x40)},
    };
    QTemporaryDir dir;
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        esperarIgual(lerArquivo(dir, caso.bytes), lerBytes(caso.bytes));
    }
    EXPECT_EQ(lerArquivo(dir, blocoLonge(5 * 1024 * 1024)).productVersion, "11.01.0123");
    EXPECT_EQ(lerArquivo(dir, peLonge(5000)).companyName, "Talvo");
}

namespace vvz::plataforma {

void PrintTo(FalhaImagem f, std::ostream* os) {
    static const char* const nomes[] = {"nenhuma", "naoEPE", "cabecalhoIlegivel",
                                        "secaoForaDoArquivo", "certificadoForaDoArquivo"};
    *os << nomes[static_cast<int>(f)];
}

}  // namespace vvz::plataforma

namespace {

using plataforma::ExameImagem;
using plataforma::FalhaImagem;
using Bytes = std::vector<std::uint8_t>;

Bytes bytesDe(const char* arquivo) {
    const QByteArray b = teste::ler(fixture(QString::fromLatin1(arquivo)));
    return {b.begin(), b.end()};
}

std::uint32_t le32(const Bytes& b, std::size_t p) {
    return b[p] | (b[p + 1] << 8) | (b[p + 2] << 16) | (std::uint32_t{b[p + 3]} << 24);
}

// Where the fields edited below lie in a fixture, found through its own headers.
std::size_t posPE(const Bytes& b) {
    return le32(b, 0x3C);
}
std::size_t posSecao(const Bytes& b, std::size_t i) {
    const std::size_t pe = posPE(b);
    return pe + 24 + (le32(b, pe + 20) & 0xFFFF) + i * 40;
}
/// Data directory 4, the certificate table: a position in the file and a length.
std::size_t posCertificados(const Bytes& b) {
    const std::size_t opcional = posPE(b) + 24;
    return opcional + ((le32(b, opcional) & 0xFFFF) == 0x10B ? 96 : 112) + 4 * 8;
}

Bytes editado(Bytes b, const std::function<void(Bytes&)>& mudar) {
    mudar(b);
    return b;
}
Bytes comFim(Bytes b, std::size_t extra) {
    b.insert(b.end(), extra, 0xA5);
    return b;
}
Bytes cortado(Bytes b, std::size_t falta) {
    b.resize(b.size() - falta);
    return b;
}

QString gravar(const QTemporaryDir& dir, const Bytes& b) {
    const QString caminho = dir.filePath(QStringLiteral("imagem.exe"));
    teste::escrever(
        caminho, QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size())));
    return caminho;
}

/// The file's examination by name and through a descriptor, which must agree, and leave the
/// descriptor's offset where it was.
ExameImagem examinarNoDisco(const QString& caminho) {
    const ExameImagem porNome = plataforma::examinarImagemArquivo(caminho.toStdString());
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    struct stat st {};
    EXPECT_EQ(::fstat(fd, &st), 0);
    EXPECT_EQ(::lseek(fd, 7, SEEK_SET), 7);
    const ExameImagem porDescritor =
        plataforma::examinarImagemDescritor(fd, static_cast<std::uint64_t>(st.st_size));
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 7);
    ::close(fd);
    EXPECT_EQ(porDescritor.falha, porNome.falha);
    esperarIgual(porDescritor.versao, porNome.versao);
    return porNome;
}

struct CasoImagem {
    const char* caso;
    Bytes bytes;
    FalhaImagem falha;
};

/// Every reader finds the fault, and the version it reads is the version reader's.
template <std::size_t N>
void conferir(const CasoImagem (&casos)[N]) {
    QTemporaryDir dir;
    for (const CasoImagem& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const ExameImagem exame = plataforma::examinarImagem(caso.bytes.data(), caso.bytes.size());
        EXPECT_EQ(exame.falha, caso.falha);
        esperarIgual(exame.versao, lerBytes(caso.bytes));
        const ExameImagem noDisco = examinarNoDisco(gravar(dir, caso.bytes));
        EXPECT_EQ(noDisco.falha, exame.falha);
        esperarIgual(noDisco.versao, exame.versao);
    }
}

}  // namespace

TEST(ExameImagem, SectionsAndCertificatesMustEndInsideTheFile) {
    const Bytes n32 = bytesDe("normal32.exe"), n64 = bytesDe("normal64.exe");
    ASSERT_EQ(n32.size(), 0xC00u);  // three sections, the last (.rsrc) ending at the file's end
    ASSERT_EQ(le32(n32, posSecao(n32, 2) + 20) + le32(n32, posSecao(n32, 2) + 16), n32.size());
    const auto secao = [](std::size_t i, std::uint32_t posicao, std::uint32_t tamanho) {
        return [=](Bytes& b) {
            poe32(b, posSecao(b, i) + 20, posicao);
            poe32(b, posSecao(b, i) + 16, tamanho);
        };
    };
    const auto certificados = [](std::uint32_t posicao, std::uint32_t tamanho) {
        return [=](Bytes& b) {
            poe32(b, posCertificados(b), posicao);
            poe32(b, posCertificados(b) + 4, tamanho);
        };
    };
    using F = FalhaImagem;
    const CasoImagem casos[] = {
        {"normal32.exe", n32, F::nenhuma},
        {"normal64.exe", n64, F::nenhuma},
        {"sem_recursos.exe", bytesDe("sem_recursos.exe"), F::nenhuma},
        {"truncado.exe", bytesDe("truncado.exe"), F::secaoForaDoArquivo},
        {"a payload appended", comFim(n32, 5000), F::nenhuma},
        {"PE32 one byte short", cortado(n32, 1), F::secaoForaDoArquivo},
        {"PE32+ one byte short", cortado(n64, 1), F::secaoForaDoArquivo},
        // 0xFFFFFF00 + 0x200 wraps to 0x100 in 32 bits, well inside the file.
        {"section far past the end", editado(n32, secao(0, 0xFFFFFF00, 0x200)),
         F::secaoForaDoArquivo},
        {"section of 4 GiB", editado(n32, secao(1, 0x600, 0xFFFFFFFF)), F::secaoForaDoArquivo},
        {"empty section past the end", editado(n32, secao(0, 0xFFFFFF00, 0)), F::nenhuma},
        {"empty section at 0", editado(n32, secao(0, 0, 0)), F::nenhuma},
        {"no sections", editado(n32, [](Bytes& b) { poe16(b, posPE(b) + 6, 0); }), F::nenhuma},
        {"certificates past the end", editado(n32, certificados(0xC00, 8)),
         F::certificadoForaDoArquivo},
        {"certificates in the payload", editado(comFim(n32, 16), certificados(0xC00, 16)),
         F::nenhuma},
        {"certificates one byte longer than the payload",
         editado(comFim(n32, 16), certificados(0xC00, 17)), F::certificadoForaDoArquivo},
        {"certificates wrapping in 32 bits", editado(n32, certificados(0xFFFFFFF0, 0x20)),
         F::certificadoForaDoArquivo},
        {"PE32+ certificates past the end", editado(n64, certificados(0xBF0, 0x20)),
         F::certificadoForaDoArquivo},
        // With four directories the fifth is not there, whatever its bytes say.
        {"certificates beyond the directory count",
         editado(n32,
                 [&](Bytes& b) {
                     certificados(0xC00, 8)(b);
                     poe32(b, posCertificados(b) - 4 * 8 - 4, 4);
                 }),
         F::nenhuma},
        {"a section and the certificates outside",
         editado(cortado(n32, 0x10), certificados(0xC00, 8)), F::secaoForaDoArquivo},
    };
    conferir(casos);
    esperarIgual(plataforma::examinarImagem(n64.data(), n64.size()).versao, magnus);
}

TEST(ExameImagem, HeadersMissingCutOrSpoilt) {
    // An "MZ" whose PE header lies past the end is what a DOS program looks like: not an image,
    // rather than an image spoilt. Once "PE\0\0" is there, whatever is missing is a fault in it.
    const Bytes n32 = bytesDe("normal32.exe");
    const std::size_t pe = posPE(n32);
    using F = FalhaImagem;
    const CasoImagem casos[] = {
        {"empty", {}, F::naoEPE},
        {"text", bytesDe("gerar.sh"), F::naoEPE},
        {"MZ only", {'M', 'Z'}, F::naoEPE},
        {"DOS header cut", cortado(n32, n32.size() - 0x3E), F::naoEPE},
        {"e_lfanew past the end", editado(n32, [](Bytes& b) { poe32(b, 0x3C, 0xFFFFFFF0); }),
         F::naoEPE},
        {"no PE signature", editado(n32, [&](Bytes& b) { b[pe + 1] = 'X'; }), F::naoEPE},
        {"signature only", cortado(n32, n32.size() - pe - 4), F::cabecalhoIlegivel},
        {"file header cut", cortado(n32, n32.size() - pe - 10), F::cabecalhoIlegivel},
        {"optional header cut", cortado(n32, n32.size() - pe - 24 - 0x30), F::cabecalhoIlegivel},
        {"optional header of size 0", editado(n32, [&](Bytes& b) { poe16(b, pe + 20, 0); }),
         F::cabecalhoIlegivel},
        {"optional header shorter than its fields",
         editado(n32, [&](Bytes& b) { poe16(b, pe + 20, 0x40); }), F::cabecalhoIlegivel},
        {"optional header of unknown kind",
         editado(n32, [&](Bytes& b) { poe16(b, pe + 24, 0x107); }), F::cabecalhoIlegivel},
        {"section table cut", cortado(n32, n32.size() - posSecao(n32, 2) - 20),
         F::cabecalhoIlegivel},
        {"section table past the end", editado(n32, [&](Bytes& b) { poe16(b, pe + 6, 0xFFFF); }),
         F::cabecalhoIlegivel},
    };
    conferir(casos);
    // The version reader makes do with the whole entries of a spoilt table; so does the exam.
    const Bytes muitas = casos[std::size(casos) - 1].bytes;
    esperarIgual(plataforma::examinarImagem(muitas.data(), muitas.size()).versao, magnus);

    // The name is matched whatever its case; nothing there, or a folder, is no image at all.
    QTemporaryDir dir;
    gravar(dir, n32);
    const auto exame = [&](const char* nome) {
        return plataforma::examinarImagemArquivo(dir.filePath(QLatin1String(nome)).toStdString())
            .falha;
    };
    EXPECT_EQ(exame("IMAGEM.EXE"), F::nenhuma);
    EXPECT_EQ(exame("falta.exe"), F::naoEPE);
    EXPECT_EQ(exame("."), F::naoEPE);
}

TEST(ExameImagem, ALargeFileIsMeasuredByItsTrueSize) {
    // Past limiteArquivoVersao nothing is read, but a section or the certificates may still end
    // there: the end is weighed against the file's size, not against what may be read of it.
    // The file is sparse, so its holes cost nothing.
    const std::uint64_t longe = plataforma::limiteArquivoVersao + 0x10000;
    const Bytes b = editado(bytesDe("normal32.exe"), [&](Bytes& b) {
        poe32(b, posSecao(b, 1) + 20, static_cast<std::uint32_t>(longe));
        poe32(b, posCertificados(b), static_cast<std::uint32_t>(longe + 0x200));
        poe32(b, posCertificados(b) + 4, 0x100);
    });
    QTemporaryDir dir;
    const QString caminho = gravar(dir, b);
    const struct {
        std::uint64_t tamanho;
        FalhaImagem falha;
    } casos[] = {
        {longe + 0x300, FalhaImagem::nenhuma},
        {longe + 0x2FF, FalhaImagem::certificadoForaDoArquivo},
        {longe + 0x1FF, FalhaImagem::secaoForaDoArquivo},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tamanho);
        ASSERT_TRUE(QFile::resize(caminho, static_cast<qint64>(caso.tamanho)));
        const ExameImagem exame = examinarNoDisco(caminho);
        EXPECT_EQ(exame.falha, caso.falha);
        // The resources lie in the first bytes: the version is read as in a small file.
        esperarIgual(exame.versao, magnus);
    }
}

TEST(ExameImagem, EachFaultHasItsOwnWords) {
    using F = FalhaImagem;
    EXPECT_EQ(plataforma::textoFalhaImagem(F::nenhuma), "");
    EXPECT_EQ(plataforma::textoFalhaImagem(F::secaoForaDoArquivo),
              "uma seção termina depois do fim do arquivo");
    std::vector<std::string> textos;
    for (F f :
         {F::naoEPE, F::cabecalhoIlegivel, F::secaoForaDoArquivo, F::certificadoForaDoArquivo}) {
        textos.push_back(plataforma::textoFalhaImagem(f));
        EXPECT_FALSE(textos.back().empty());
    }
    std::sort(textos.begin(), textos.end());
    EXPECT_EQ(std::unique(textos.begin(), textos.end()), textos.end());
}
