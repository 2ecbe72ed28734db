// The stand-in site as the updater meets it: a real server process on 127.0.0.1 and a real HTTP
// client, packages in a temporary folder.

#include "Arquivos.h"
#include "SiteLocal.h"
#include "net/Cifra.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>
#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace vvz;
using namespace vvz::teste;

namespace {

// The default key used to cipher commands and answers. The "other key" case shows --chave replaces
// it.
const QString kChave = QStringLiteral("VZR7T4L");
const QString kVersoes = QStringLiteral("VERSAOTALVO11");

// Connect and read timeouts of 5 s and 10 s make a site that hangs fail the request instead of
// stalling the test.
httplib::Client cliente(const SiteLocal& site) {
    httplib::Client c("127.0.0.1", site.porta());
    c.set_connection_timeout(5);
    c.set_read_timeout(10);
    return c;
}

// true ciphers and false, as used further down, deciphers. CS is the character sum of the plain
// command. The ciphered text goes into the query as it comes out, with no percent-encoding.
std::string paginaCom(const QString& comando, const QString& chave = kChave) {
    return QStringLiteral("/Talvo9ws.asp?COMANDO=%1&CS=%2")
        .arg(fCifrarTexto(comando, chave, true))
        .arg(fSomaCaracteres(comando))
        .toStdString();
}

struct Coluna {
    QString nome, valor;
};

/// The column the schema declares and that column's value in the one row, as a reader of the
/// recordset finds them; nothing when the text is not such a recordset.
std::optional<Coluna> lerRowset(const std::string& corpo) {
    // Keeps the name of the last AttributeType seen. It then takes that attribute's value from a
    // row element in the #RowsetSchema namespace, and a later row overwrites an earlier one.
    QXmlStreamReader xml(QByteArray::fromStdString(corpo));
    Coluna c;
    std::optional<Coluna> r;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QStringLiteral("AttributeType"))
            c.nome = xml.attributes().value(QStringLiteral("name")).toString();
        if (xml.name() == QStringLiteral("row") &&
            xml.namespaceUri() == QStringLiteral("#RowsetSchema") &&
            xml.attributes().hasAttribute(c.nome)) {
            c.valor = xml.attributes().value(c.nome).toString();
            r = c;
        }
    }
    // Malformed XML gives nothing, even when a row was already read before the error.
    if (xml.hasError()) return std::nullopt;
    return r;
}

// Every failure becomes a marker text, so a comparison against the expected value prints what went
// wrong. Each 200 answer is also checked to be text/xml.
QString respostaDaPagina(httplib::Client& c, const std::string& caminho) {
    const auto r = c.Get(caminho);
    if (!r || r->status != 200) return QStringLiteral("<sem resposta>");
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/xml");
    const auto coluna = lerRowset(r->body);
    return coluna ? coluna->valor : QStringLiteral("<não é um rowset>");
}

/// A package whose bytes show truncation, reordering and text-mode damage alike.
QByteArray conteudoDePacote(int tamanho) {
    // An unsigned 32-bit state advances by multiply-and-add, wrapping mod 2^32. Each step keeps
    // only its top byte, which gives varied content in which a shift or a cut shows.
    QByteArray b(tamanho, '\0');
    quint32 x = 12345;
    for (int i = 0; i < tamanho; ++i) {
        x = x * 1103515245u + 12345u;
        b[i] = static_cast<char>(x >> 24);
    }
    // The leading CR LF bytes change size if anything translates line ends.
    b.replace(0, 4, QByteArray("MZ\r\n"));
    return b;
}

// The folder holds one package, a hidden file and a subfolder with a file. Another file sits in
// raiz, outside the folder. These extras are the names the 404 test asks for.
struct Pacotes {
    QTemporaryDir raiz;
    // Relies on raiz being declared, and so built, before this member.
    QString pasta = raiz.filePath(QStringLiteral("pacotes"));
    // 307207 bytes, which is not a multiple of any power-of-two buffer size, so a whole-buffer cut
    // still shows.
    QByteArray mag = conteudoDePacote(300 * 1024 + 7);
    Pacotes() {
        QDir().mkpath(pasta + QStringLiteral("/SUB"));
        escrever(pasta + QStringLiteral("/MAG110123.EXE"), mag);
        escrever(pasta + QStringLiteral("/.oculto"), "segredo");
        escrever(pasta + QStringLiteral("/SUB/y"), "dentro");
        escrever(raiz.filePath(QStringLiteral("x")), "fora da pasta");
    }
};

}  // namespace

// Each case gets its own folder and site process, and the deciphered column must read "main;OF".
// For example, MAG110123.EXE reads as 11.01.23 and OF1101234.EXE as 11.01.234. In the next case
// trm110124.exe beats MAG110123 with 11.01.24. Each decoy differs from a real name by one thing:
// digit count, extension, prefix or trailing text.
TEST(Site, VersionsAnswerDeciphersToTheVersions) {
    const QStringList pacotes = {QStringLiteral("MAG110122.EXE"), QStringLiteral("MAG110123.EXE"),
                                 QStringLiteral("OF1101234.EXE")};
    // Names that only look like packages must not win.
    const QStringList iscas = {QStringLiteral("MAG1101999.EXE"), QStringLiteral("OF110199.EXE"),
                               QStringLiteral("MAG110199.TXT"), QStringLiteral("XTRM110199.EXE"),
                               QStringLiteral("OF1109999.EXE.PART")};
    struct Caso {
        const char* nome;
        QStringList argumentos, arquivos;
        QString chave, coluna, esperado;
    };
    const QString padrao = QStringLiteral("CAMPORESPOSTA");
    const std::vector<Caso> casos = {
        {"switches",
         {"--versao", "11.01.0023", "--versao-of", "11.01.123"},
         {},
         kChave,
         padrao,
         "11.01.0023;11.01.123"},
        {"other key",
         {"--chave", "OUTRA", "--versao", "1", "--versao-of", "2"},
         {},
         "OUTRA",
         padrao,
         "1;2"},
        {"newest packages", {}, pacotes + iscas, kChave, padrao, "11.01.23;11.01.234"},
        {"any of the three programs, any case",
         {},
         pacotes + QStringList{QStringLiteral("trm110124.exe")},
         kChave,
         padrao,
         "11.01.24;11.01.234"},
        {"a switch beats the folder", {"--versao-of", "9"}, pacotes, kChave, padrao, "11.01.23;9"},
        {"no package", {}, iscas, kChave, padrao, ";"},
        {"other column",
         {"--outra-coluna", "X", "--versao", "a", "--versao-of", "b"},
         {},
         kChave,
         "X",
         "a;b"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QTemporaryDir pasta;
        for (const QString& a : caso.arquivos) escrever(pasta.filePath(a), "pacote");
        // The case's switches come before --pasta, so every case uses its own empty or filled
        // folder.
        SiteLocal site(caso.argumentos + QStringList{QStringLiteral("--pasta"), pasta.path()});
        auto c = cliente(site);
        const auto r = c.Get(paginaCom(kVersoes, caso.chave));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        const auto coluna = lerRowset(r->body);
        ASSERT_TRUE(coluna) << r->body;
        EXPECT_EQ(coluna->nome, caso.coluna);
        bool decifrou = false;
        // false deciphers. The out flag must come back true, and not only the text match, so an
        // answer that merely passes through unchanged is caught.
        EXPECT_EQ(fCifrarTexto(coluna->valor, caso.chave, false, &decifrou), caso.esperado);
        EXPECT_TRUE(decifrou);
    }
}

// The cases cover a checksum off by one, a missing CS, lowercase parameter names (which are
// accepted), an unknown command, a value that is not ciphered, no COMANDO and no query at all.
// --resposta replaces the answer even for requests that would otherwise fail.
TEST(Site, PageAnswersAnErrorTextForWhatItCannotServe) {
    const QString cifrado = fCifrarTexto(kVersoes, kChave, true);
    const int soma = fSomaCaracteres(kVersoes);
    struct Caso {
        QStringList argumentos;
        QString consulta, esperado;
    };
    const std::vector<Caso> casos = {
        {{},
         QStringLiteral("COMANDO=%1&CS=%2").arg(cifrado).arg(soma + 1),
         QStringLiteral("ERRO: soma de verificação inválida")},
        {{},
         QStringLiteral("COMANDO=%1").arg(cifrado),
         QStringLiteral("ERRO: soma de verificação inválida")},
        {{},
         QStringLiteral("COMANDO=%1&CS=%2").arg(cifrado).arg(soma),
         QStringLiteral("<versions>")},
        {{},
         QStringLiteral("comando=%1&cs=%2").arg(cifrado).arg(soma),
         QStringLiteral("<versions>")},
        {{},
         QStringLiteral("COMANDO=%1&CS=%2")
             .arg(fCifrarTexto(QStringLiteral("OUTRO"), kChave, true))
             .arg(fSomaCaracteres(QStringLiteral("OUTRO"))),
         QStringLiteral("ERRO: comando desconhecido")},
        {{}, QStringLiteral("COMANDO=ZZ&CS=0"), QStringLiteral("ERRO: comando inválido")},
        {{}, QStringLiteral("SELECT=1"), QStringLiteral("ERRO: comando ausente")},
        {{}, QString(), QStringLiteral("ERRO: comando ausente")},
        {{QStringLiteral("--resposta"), QStringLiteral("erro minúsculo")},
         QStringLiteral("COMANDO=%1&CS=%2").arg(cifrado).arg(soma),
         QStringLiteral("erro minúsculo")},
        {{QStringLiteral("--resposta"), QStringLiteral("ABC")},
         QStringLiteral("SELECT=1"),
         QStringLiteral("ABC")},
    };
    // One shared process serves every case without switches. Only cases with switches start their
    // own.
    SiteLocal padrao({QStringLiteral("--versao"), QStringLiteral("1"),
                      QStringLiteral("--versao-of"), QStringLiteral("2")});
    // Compared as ciphered text with the same key, so no deciphering is needed per case.
    const QString versoes = fCifrarTexto(QStringLiteral("1;2"), kChave, true);
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.consulta.toStdString() + " " + caso.argumentos.join(' ').toStdString());
        // The optional starts a process only for cases with switches and ends it at the end of
        // each iteration.
        std::optional<SiteLocal> proprio;
        if (!caso.argumentos.isEmpty()) proprio.emplace(caso.argumentos);
        auto c = cliente(proprio ? *proprio : padrao);
        // An empty query gives the bare path, with no trailing "?".
        const QString caminho = QStringLiteral("/Talvo9ws.asp") +
                                (caso.consulta.isEmpty() ? QString() : "?" + caso.consulta);
        const QString esperado =
            caso.esperado == QStringLiteral("<versions>") ? versoes : caso.esperado;
        EXPECT_EQ(respostaDaPagina(c, caminho.toStdString()), esperado);
    }
}

// The body is fixed byte for byte, schema included. The value shows that each of ' < > & " and the
// tab is written as an entity, and lerRowset then turns them back into the original text.
TEST(Site, PageWritesTheRowsetShapeWithEscapedValue) {
    SiteLocal site({QStringLiteral("--resposta"), QStringLiteral("a'b<c>&\"d\te")});
    auto c = cliente(site);
    const auto r = c.Get("/Talvo9ws.asp");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body,
              "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
              "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
              "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'>\n"
              "<s:Schema id='RowsetSchema'>\n"
              "\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\n"
              "\t\t<s:AttributeType name='CAMPORESPOSTA' rs:number='1' rs:nullable='true' "
              "rs:maydefer='true' rs:write='true'>\n"
              "\t\t\t<s:datatype dt:type='string' dt:maxLength='255'/>\n"
              "\t\t</s:AttributeType>\n"
              "\t\t<s:extends type='rs:rowbase'/>\n"
              "\t</s:ElementType>\n"
              "</s:Schema>\n"
              "<rs:data>\n"
              "\t<z:row CAMPORESPOSTA='a&apos;b&lt;c&gt;&amp;&quot;d&#x9;e'/>\n"
              "</rs:data>\n"
              "</xml>\n");
    const auto coluna = lerRowset(r->body);
    ASSERT_TRUE(coluna);
    EXPECT_EQ(coluna->valor, QStringLiteral("a'b<c>&\"d\te"));
}

// Each case compares the whole body. Names match ignoring case. --sem-tamanho drops Content-Length
// for chunked transfer, and --lento only slows the sending. EXPECT_TRUE on == reports just true or
// false, so a mismatch does not print the package.
TEST(Site, DownloadSendsThePackageBytes) {
    Pacotes p;
    struct Caso {
        QStringList argumentos;
        std::string nome;
        bool comTamanho;
    };
    const std::vector<Caso> casos = {
        {{}, "MAG110123.EXE", true},
        {{}, "mag110123.exe", true},
        {{QStringLiteral("--sem-tamanho")}, "MAG110123.EXE", false},
        {{QStringLiteral("--lento"), QStringLiteral("1000000")}, "MAG110123.EXE", true},
        {{QStringLiteral("--lento"), QStringLiteral("1000000"), QStringLiteral("--sem-tamanho")},
         "MAG110123.EXE",
         false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome + " " + caso.argumentos.join(' ').toStdString());
        SiteLocal site(caso.argumentos + QStringList{QStringLiteral("--pasta"), p.pasta});
        auto c = cliente(site);
        const auto r = c.Get("/Download/Talvo11/" + caso.nome);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_TRUE(QByteArray::fromStdString(r->body) == p.mag);
        EXPECT_EQ(r->has_header("Content-Length"), caso.comTamanho);
        if (caso.comTamanho)
            EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(p.mag.size()));
        else
            EXPECT_EQ(r->get_header_value("Transfer-Encoding"), "chunked");
    }
}

// Every path must give 404. They cover parent steps, plain or percent-encoded, a hidden file, the
// subfolder and a file inside it, a missing name, an empty name, a wrong or missing prefix, and
// /r/ while redirecting is off.
TEST(Site, DownloadFindsOnlyPlainNamesOfThePackageFolder) {
    Pacotes p;
    SiteLocal site({QStringLiteral("--pasta"), p.pasta});
    auto c = cliente(site);
    for (const char* caminho :
         {"/Download/Talvo11/../x", "/Download/Talvo11/..%2Fx", "/Download/Talvo11/%2E%2E/x",
          "/Download/Talvo11/.oculto", "/Download/Talvo11/SUB", "/Download/Talvo11/SUB/y",
          "/Download/Talvo11/NAOEXISTE.EXE", "/Download/Talvo11/", "/Download/MAG110123.EXE",
          "/MAG110123.EXE", "/r/Download/Talvo11/MAG110123.EXE"}) {
        const auto r = c.Get(caminho);
        ASSERT_TRUE(r) << caminho;
        EXPECT_EQ(r->status, 404) << caminho;
    }
}

// With --redirecionar, the first request for any path gets a 302 to the site's own address with /r
// in front. The /r path is answered directly, so each request is redirected only once.
TEST(Site, RedirectsEveryRequestOnceUnderR) {
    Pacotes p;
    SiteLocal site({QStringLiteral("--redirecionar"), QStringLiteral("--pasta"), p.pasta,
                    QStringLiteral("--versao"), QStringLiteral("1"), QStringLiteral("--versao-of"),
                    QStringLiteral("2")});
    auto c = cliente(site);
    const std::string pagina = paginaCom(kVersoes);
    const std::string base = site.endereco().toStdString();

    const auto primeira = c.Get(pagina);
    ASSERT_TRUE(primeira);
    EXPECT_EQ(primeira->status, 302);
    EXPECT_EQ(primeira->get_header_value("Location"), base + "/r" + pagina);
    EXPECT_EQ(respostaDaPagina(c, "/r" + pagina),
              fCifrarTexto(QStringLiteral("1;2"), kChave, true));

    // Following on, the download goes through its single redirect and still arrives whole.
    c.set_follow_location(true);
    const auto arquivo = c.Get("/Download/Talvo11/MAG110123.EXE");
    ASSERT_TRUE(arquivo);
    EXPECT_EQ(arquivo->status, 200);
    EXPECT_TRUE(QByteArray::fromStdString(arquivo->body) == p.mag);

    // The log lists requests in arrival order, with both legs of each redirect.
    EXPECT_EQ(site.requisicoes(),
              (QStringList{"GET " + QString::fromStdString(pagina),
                           "GET /r" + QString::fromStdString(pagina),
                           QStringLiteral("GET /Download/Talvo11/MAG110123.EXE"),
                           QStringLiteral("GET /r/Download/Talvo11/MAG110123.EXE")}));
}

// The forced status applies to the page and to the download alike. --erro-http beats
// --redirecionar, giving 404 rather than 302, and --corpo-vazio gives a 200 with no body. Two
// logged requests confirm no redirect leg happened.
TEST(Site, ForcedAnswersApplyToEveryRequest) {
    Pacotes p;
    struct Caso {
        QStringList argumentos;
        int status;
        bool corpoVazio;
    };
    const std::vector<Caso> casos = {
        {{QStringLiteral("--erro-http"), QStringLiteral("500")}, 500, false},
        {{QStringLiteral("--erro-http"), QStringLiteral("404"), QStringLiteral("--redirecionar")},
         404,
         false},
        {{QStringLiteral("--corpo-vazio")}, 200, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.argumentos.join(' ').toStdString());
        SiteLocal site(caso.argumentos + QStringList{QStringLiteral("--pasta"), p.pasta});
        auto c = cliente(site);
        for (const std::string& caminho :
             {paginaCom(kVersoes), std::string("/Download/Talvo11/MAG110123.EXE")}) {
            const auto r = c.Get(caminho);
            ASSERT_TRUE(r) << caminho;
            EXPECT_EQ(r->status, caso.status) << caminho;
            EXPECT_EQ(r->body.empty(), caso.corpoVazio) << caminho;
        }
        EXPECT_EQ(site.requisicoes().size(), 2);
    }
}

// The package folder misbehaves while the version page still answers the versions.
TEST(Site, DownloadOnlySwitchesLeaveThePageAlone) {
    // OUTRO.EXE is added so a redirect has a real file to point at.
    Pacotes p;
    escrever(p.pasta + QStringLiteral("/OUTRO.EXE"), "outro pacote");
    const std::string pacote = "/Download/Talvo11/MAG110123.EXE";
    struct Caso {
        QStringList argumentos;
        int status;
        std::string corpo;
        std::string local;  // Location of a redirect
    };
    // --download-erro-http answers with a short error text. --download-vazio gives a 200 with
    // Content-Length 0. --redirecionar-para puts its value after /Download/Talvo11/ as given, even
    // ".." or empty.
    const std::vector<Caso> casos = {
        {{QStringLiteral("--download-erro-http"), QStringLiteral("503")}, 503, "Erro HTTP 503", ""},
        {{QStringLiteral("--download-vazio")}, 200, "", ""},
        {{QStringLiteral("--redirecionar-para"), QStringLiteral("OUTRO.EXE")},
         302,
         "",
         "/Download/Talvo11/OUTRO.EXE"},
        {{QStringLiteral("--redirecionar-para"), QStringLiteral("..")},
         302,
         "",
         "/Download/Talvo11/.."},
        {{QStringLiteral("--redirecionar-para"), QString()}, 302, "", "/Download/Talvo11/"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.argumentos.join(' ').toStdString());
        SiteLocal site(caso.argumentos +
                       QStringList{QStringLiteral("--pasta"), p.pasta, QStringLiteral("--versao"),
                                   QStringLiteral("1"), QStringLiteral("--versao-of"),
                                   QStringLiteral("2")});
        auto c = cliente(site);
        EXPECT_EQ(respostaDaPagina(c, paginaCom(kVersoes)),
                  fCifrarTexto(QStringLiteral("1;2"), kChave, true));
        const auto r = c.Get(pacote);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, caso.status);
        // The body of a 302 is not checked.
        if (caso.status != 302) {
            EXPECT_EQ(r->body, caso.corpo);
        }
        if (caso.status == 200) {
            EXPECT_EQ(r->get_header_value("Content-Length"), "0");
        }
        if (!caso.local.empty()) {
            EXPECT_EQ(r->get_header_value("Location"), site.endereco().toStdString() + caso.local);
        }
    }
    // The redirect's target itself is served.
    SiteLocal site({QStringLiteral("--redirecionar-para"), QStringLiteral("outro.exe"),
                    QStringLiteral("--pasta"), p.pasta});
    // Following the redirect to outro.exe serves OUTRO.EXE, because lookup ignores case.
    auto c = cliente(site);
    c.set_follow_location(true);
    const auto r = c.Get(pacote);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "outro pacote");
}

// With a cut of 0, 1000 or 100000, the header still announces all 307207 bytes. The server sends
// exactly that many bytes and then closes, so the client sees a short transfer, which includes a
// cut before any byte.
TEST(Site, CutTransferAnnouncesTheWholeSizeAndCloses) {
    Pacotes p;
    for (const int corte : {0, 1000, 100000}) {
        SCOPED_TRACE(corte);
        SiteLocal site({QStringLiteral("--download-cortar"), QString::number(corte),
                        QStringLiteral("--pasta"), p.pasta});
        // Read as it comes, the body shows how much arrived before the close.
        httplib::Client c("127.0.0.1", site.porta());
        c.set_read_timeout(10);
        std::string cabecalho;
        std::string corpo;
        // The handlers capture the header and every byte as they arrive, because a failed Get
        // returns no Response to read them from.
        const auto r = c.Get(
            "/Download/Talvo11/MAG110123.EXE",
            [&](const httplib::Response& res) {
                cabecalho = res.get_header_value("Content-Length");
                return true;
            },
            [&](const char* dados, std::size_t n) {
                corpo.append(dados, n);
                return true;
            });
        EXPECT_FALSE(r);  // the connection closed before the promised end
        EXPECT_EQ(cabecalho, std::to_string(p.mag.size()));
        EXPECT_EQ(corpo.size(), static_cast<std::size_t>(corte));
        EXPECT_TRUE(QByteArray::fromStdString(corpo) == p.mag.left(corte));
    }
}

TEST(Site, DownloadGivesTheRestOnlyOfTheFileTheValidatorNames) {
    Pacotes p;
    SiteLocal site({QStringLiteral("--pasta"), p.pasta});
    auto c = cliente(site);
    const std::string pacote = "/Download/Talvo11/MAG110123.EXE";
    const auto inteiro = c.Get(pacote);
    ASSERT_TRUE(inteiro);
    const std::string etag = inteiro->get_header_value("ETag");
    const std::string data = inteiro->get_header_value("Last-Modified");
    ASSERT_TRUE(etag.size() > 2 && etag.front() == '"' && etag.back() == '"') << etag;
    ASSERT_FALSE(data.empty());
    const std::string tamanho = std::to_string(p.mag.size());
    struct Caso {
        const char* caso;
        httplib::Headers campos;
        int status;
        qsizetype desde;    // the body is the package from here; -1: none
        std::string faixa;  // Content-Range
    };
    const std::vector<Caso> casos = {
        {"the rest, the same file by its ETag",
         {{"Range", "bytes=1000-"}, {"If-Range", etag}},
         206,
         1000,
         "bytes 1000-" + std::to_string(p.mag.size() - 1) + '/' + tamanho},
        {"the rest, the same file by its date",
         {{"Range", "bytes=1000-"}, {"If-Range", data}},
         206,
         1000,
         "bytes 1000-" + std::to_string(p.mag.size() - 1) + '/' + tamanho},
        {"the rest, unconditionally",
         {{"Range", "bytes=5-"}},
         206,
         5,
         "bytes 5-" + std::to_string(p.mag.size() - 1) + '/' + tamanho},
        {"another file: all of it",
         {{"Range", "bytes=1000-"}, {"If-Range", "\"outro\""}},
         200,
         0,
         ""},
        {"a range of another kind: all of it", {{"Range", "bytes=0-99"}}, 200, 0, ""},
        {"nothing past the end",
         {{"Range", "bytes=" + tamanho + "-"}, {"If-Range", etag}},
         416,
         -1,
         "bytes */" + tamanho},
    };
    // The first case is the site's second request, which the log check after the loop relies on.
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.caso);
        const auto r = c.Get(pacote, k.campos);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, k.status);
        EXPECT_EQ(r->get_header_value("Content-Range"), k.faixa);
        // The ETag appears on every answer, including 200 and 416.
        EXPECT_EQ(r->get_header_value("ETag"), etag);
        if (k.desde >= 0) {
            EXPECT_TRUE(QByteArray::fromStdString(r->body) == p.mag.mid(k.desde));
        } else {
            EXPECT_TRUE(r->body.empty());
        }
    }
    // The log shows what a resuming client asked besides the path.
    EXPECT_EQ(site.requisicoes().value(1),
              QString::fromStdString("GET " + pacote + " Range: bytes=1000- If-Range: " + etag));
}

// --download-compactado gzips the download but leaves the page plain. Client decompression is off
// so the raw body is seen, and gzip comes even though the request asks for identity.
TEST(Site, CompressedPackagesGoGzippedWhateverWasAsked) {
    Pacotes p;
    SiteLocal site({QStringLiteral("--download-compactado"), QStringLiteral("--pasta"), p.pasta,
                    QStringLiteral("--versao"), QStringLiteral("1"), QStringLiteral("--versao-of"),
                    QStringLiteral("2")});
    auto c = cliente(site);
    c.set_decompress(false);
    EXPECT_EQ(respostaDaPagina(c, paginaCom(kVersoes)),
              fCifrarTexto(QStringLiteral("1;2"), kChave, true));
    const auto r = c.Get("/Download/Talvo11/MAG110123.EXE", {{"Accept-Encoding", "identity"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Encoding"), "gzip");
    // A real gzip stream of the package.
    std::string claro(static_cast<std::size_t>(p.mag.size()) + 1, '\0');
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer rather than a zlib
    // one.
    ASSERT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(r->body.data()));
    z.avail_in = static_cast<uInt>(r->body.size());
    z.next_out = reinterpret_cast<Bytef*>(claro.data());
    z.avail_out = static_cast<uInt>(claro.size());
    // Z_STREAM_END under Z_FINISH means the whole stream, trailer included, decoded in one call.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    claro.resize(z.total_out);
    inflateEnd(&z);
    // The package bytes barely compress, so this bound only allows for gzip overhead.
    EXPECT_LT(r->body.size(), static_cast<std::size_t>(p.mag.size()) + 1024);
    EXPECT_TRUE(QByteArray::fromStdString(claro) == p.mag);
}

// The read timeout is 300 ms (0 s plus 300000 µs). The request is still read and logged, and
// stopping the silent process ends it with status 0.
TEST(Site, MuteSiteReadsTheRequestNeverAnswersAndStillEnds) {
    SiteLocal site({QStringLiteral("--mudo")});
    httplib::Client c("127.0.0.1", site.porta());
    c.set_read_timeout(0, 300000);
    EXPECT_FALSE(c.Get(paginaCom(kVersoes)));
    EXPECT_EQ(site.requisicoes().size(), 1);
    EXPECT_EQ(site.parar(), 0);
}

// --lento 1000 keeps the transfer running long enough to stop it midway. The main thread waits up
// to 500 × 10 ms for the first bytes. completo starts true, so only a Get that actually failed
// sets it false.
TEST(Site, StopEndsASlowTransferInProgress) {
    Pacotes p;
    SiteLocal site(
        {QStringLiteral("--pasta"), p.pasta, QStringLiteral("--lento"), QStringLiteral("1000")});
    std::atomic<bool> recebeu{false}, completo{true};
    std::thread baixar([&] {
        auto c = cliente(site);
        completo =
            static_cast<bool>(c.Get("/Download/Talvo11/MAG110123.EXE", [&](const char*, size_t) {
                recebeu = true;
                return true;
            }));
    });
    for (int i = 0; i < 500 && !recebeu; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(recebeu);
    EXPECT_EQ(site.parar(), 0);
    // If parar had not cut the transfer, this join would wait for the read timeout or the end of
    // the file.
    baixar.join();
    EXPECT_FALSE(completo);
}

// --sem-fim keeps sending. The receiver returns false once 32 MiB have arrived, which aborts the
// Get, and the count shows at least that much came.
TEST(Site, EndlessAnswerKeepsComingUntilTheClientLeaves) {
    SiteLocal site({QStringLiteral("--sem-fim")});
    auto c = cliente(site);
    std::size_t recebidos = 0;
    constexpr std::size_t kBastante = 32 * 1024 * 1024;  // past any limit of the client
    const auto r = c.Get(paginaCom(kVersoes), [&](const char*, size_t n) {
        recebidos += n;
        return recebidos < kBastante;
    });
    EXPECT_FALSE(r);  // the receiver gave up: the answer had not ended
    EXPECT_GE(recebidos, kBastante);
    EXPECT_EQ(site.parar(), 0);
}
