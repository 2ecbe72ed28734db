// The web-service client against the stand-in site on 127.0.0.1.

#include "AmbienteDeTeste.h"
#include "Arquivos.h"
#include "ProxyLocal.h"
#include "ServidoresReais.h"
#include "SiteLocal.h"
#include "net/Cifra.h"
#include "net/LerASP.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

using namespace vvz;
using vvz::teste::ProxyLocal;
using vvz::teste::SiteLocal;
using vvz::teste::VariavelDeAmbiente;

namespace {

const QString kChave = QStringLiteral("VZR7T4L");

// Fixture for the client tests: usar points the client at a site, and pedir makes one request to
// the page. The outcome is left in asp.Resposta, asp.RSResposta and mensagemErro. A test may call
// usar again to switch sites, because the settings are read again on each call.
class Cliente : public ::testing::Test, protected vvz::teste::AmbienteDeTeste {
protected:
    /// Points the client at the address through the settings file, as an operator would.
    void usar(const QString& endereco, const QString& extra = {}) {
        // The extra text lands inside [Site], just before the [Cache] header, so it must end in a
        // line feed. For example, "TempoLimite=60\n" gives the line TempoLimite=60 with [Cache] on
        // the next line.
        vvz::teste::escrever(
            dir.filePath(QStringLiteral("Vuveruzarav.ini")),
            (QStringLiteral("[Site]\nEndereco=%1\nChave=%2\n%3[Cache]\nPasta=%4\n")
                 .arg(endereco, kChave, extra, dir.filePath(QStringLiteral("cache"))))
                .toUtf8());
        // Reloading after every write is what lets one test move from one site to another; without
        // it the client would go on with the settings read before.
        amb.config = Configuracao::carregar(dir.path());
    }
    bool pedir(const QString& parametros, bool decifrar = true, bool generico = false,
               bool silencioso = false) {
        // Reset before each call because fLerASP gets this string by reference, and the tests
        // expect the full composed message back in it. A leftover from the previous call would
        // otherwise be the sentence the next failure builds on.
        mensagemErro = QStringLiteral("Não foi possível buscar as versões atuais no site!");
        // Arguments in order: page, parameters, decipher the answer or not, the caller's sentence,
        // generic mode (query sent as is), and silent mode (no message box).
        return asp.fLerASP(QStringLiteral("Talvo9ws.asp"), parametros, decifrar, mensagemErro,
                           generico, silencioso);
    }

    LerASP asp{amb};
    QString mensagemErro;
};

}  // namespace

// Cases traced: empty parameters in cipher mode and blank ones in generic mode both give the bare
// page address. Generic parameters go verbatim, the space included. "ABC" in cipher mode goes as
// COMANDO with its ciphered form plus CS=198, which is 65 + 66 + 67.
TEST(Url, BothModes) {
    const QString base = QStringLiteral("http://127.0.0.1:8080");
    const struct {
        const char* parametros;
        bool generico;
        QString url;
    } casos[] = {
        {"", false, base + QStringLiteral("/Talvo9ws.asp")},
        {"   ", true, base + QStringLiteral("/Talvo9ws.asp")},
        {"A=1&b= 2", true, base + QStringLiteral("/Talvo9ws.asp?A=1&b= 2")},
        {"ABC", false,
         base + QStringLiteral("/Talvo9ws.asp?COMANDO=") +
             fCifrarTexto(QStringLiteral("ABC"), kChave, true) + QStringLiteral("&CS=198")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(urlDaRequisicao(base, kChave, QStringLiteral("Talvo9ws.asp"),
                                  QString::fromLatin1(c.parametros), c.generico),
                  c.url);
}

// The site answers with two versions; the reply is the two joined by a semicolon, read from the
// rowset whose first column is CAMPORESPOSTA.
TEST_F(Cliente, VersionsAnswerEveryRequestReachingTheServer) {
    SiteLocal site({QStringLiteral("--versao"), QStringLiteral("11.01.0023"),
                    QStringLiteral("--versao-of"), QStringLiteral("11.01.123")});
    usar(site.endereco());
    QDir(dir.path()).mkpath(QStringLiteral("cache"));
    // A cache entry for the page with another letter case and a suffix, next to an unrelated file
    // that must survive the request.
    vvz::teste::escrever(dir.filePath(QStringLiteral("cache/talvo9WS[1].ASP")), "antiga");
    vvz::teste::escrever(dir.filePath(QStringLiteral("cache/outra.htm")), "fica");
    ASSERT_TRUE(pedir(QStringLiteral("VERSAOTALVO11")));
    EXPECT_EQ(asp.Resposta, QStringLiteral("11.01.0023;11.01.123"));
    ASSERT_TRUE(asp.RSResposta.has_value());
    EXPECT_EQ(asp.RSResposta->colunas.value(0), QStringLiteral("CAMPORESPOSTA"));
    EXPECT_TRUE(interacao.mensagens.empty());
    // The page's cache entry is gone, the other stays.
    EXPECT_EQ(vvz::teste::entradas(dir.filePath(QStringLiteral("cache"))),
              QStringList{QStringLiteral("outra.htm")});

    // With decipher off, the answer comes back exactly as the site sent it, still ciphered hex.
    ASSERT_TRUE(pedir(QStringLiteral("VERSAOTALVO11"), false));
    EXPECT_EQ(asp.Resposta,
              fCifrarTexto(QStringLiteral("11.01.0023;11.01.123"), kChave, true));  // as received
    // Exactly two requests reached the site, one per call.
    EXPECT_EQ(site.requisicoes().size(), 2);
}

TEST_F(Cliente, SiteThatCannotBeReached) {
    // The test relies on nothing answering on port 9 of the loopback address, so the connection
    // itself fails.
    usar(QStringLiteral("http://127.0.0.1:9"));
    EXPECT_FALSE(pedir(QStringLiteral("VERSAOTALVO11")));
    // A connection that fails is reported as SEMCONEXAO, apart from ERRO, which marks answers that
    // arrive but are wrong.
    EXPECT_EQ(asp.Resposta, QStringLiteral("SEMCONEXAO"));
    ASSERT_EQ(interacao.mensagens.size(), 1u);
    EXPECT_EQ(
        interacao.mensagens[0].texto,
        QStringLiteral("Não foi possível conectar-se ao servidor de licenças http://127.0.0.1:9!"));
    // A warning box in the licence-server wording, naming the configured address.
    EXPECT_EQ(interacao.mensagens[0].icone, Icone::aviso);
    interacao.mensagens.clear();
    // Silent mode drops only the message box; the return value and Resposta match the loud call.
    EXPECT_FALSE(pedir(QStringLiteral("VERSAOTALVO11"), true, false, true));  // silent
    EXPECT_TRUE(interacao.mensagens.empty());
    EXPECT_EQ(asp.Resposta, QStringLiteral("SEMCONEXAO"));
}

TEST_F(Cliente, TheOperatorIsToldOfTheWaitAndMayGiveItUp) {
    // A site that takes the connection and never answers, within a limit far away.
    SiteLocal site({QStringLiteral("--mudo")});
    // TempoLimite=60 puts the timeout far beyond the 30-second bound checked below, so only the
    // operator giving up can end the call in time.
    usar(site.endereco(), QStringLiteral("TempoLimite=60\n"));
    // The fake operator gives up once the reported wait reaches 2 seconds, which the last recorded
    // wait confirms.
    interacao.pularAos = 2;
    QElapsedTimer relogioReal;
    relogioReal.start();
    EXPECT_FALSE(pedir(QStringLiteral("VERSAOTALVO11")));
    // Well under the 60-second limit, which shows the call ended because of the operator and not
    // the timeout.
    EXPECT_LT(relogioReal.elapsed(), 30000);
    // PULADO marks a wait the operator gave up, apart from SEMCONEXAO and ERRO.
    EXPECT_EQ(asp.Resposta, QStringLiteral("PULADO"));
    // Given up on purpose: no message, and the pointer back.
    EXPECT_TRUE(interacao.mensagens.empty());
    EXPECT_FALSE(interacao.ocupado);
    // Told from the start and as each second passes, with the site's name.
    ASSERT_FALSE(interacao.esperas.empty());
    EXPECT_EQ(interacao.esperas.front().segundos, 0);
    EXPECT_EQ(interacao.esperas.back().segundos, 2);
    // Every report names the host alone, without scheme or port, and the seconds strictly grow,
    // e.g. 0, 1, 2.
    for (std::size_t i = 0; i < interacao.esperas.size(); ++i) {
        EXPECT_EQ(interacao.esperas[i].oQue, QStringLiteral("127.0.0.1"));
        if (i > 0) {
            EXPECT_GT(interacao.esperas[i].segundos, interacao.esperas[i - 1].segundos);
        }
    }

    // A site that answers is waited for to its end, whatever the operator would do later.
    SiteLocal bom({QStringLiteral("--versao"), QStringLiteral("11.01.0124")});
    usar(bom.endereco());
    // Cleared so the check below sees only this call's reports; the first report, at second 0,
    // comes even for a quick answer.
    interacao.esperas.clear();
    // pularAos is still 2, yet the call succeeds because this site answers within its time.
    EXPECT_TRUE(pedir(QStringLiteral("VERSAOTALVO11")));
    ASSERT_FALSE(interacao.esperas.empty());
    EXPECT_EQ(interacao.esperas.front().segundos, 0);
}

// Each case starts its own site with the listed options and writes its own settings, e.g.
// TempoLimite=1 for the case that is never answered.
TEST_F(Cliente, AnswersThatAreErrors) {
    const struct {
        QStringList argumentos;
        QString extra;
        QString resposta;
        QString mensagem;  // the message box; "" for none
        bool resultado;
    } casos[] = {
        {{QStringLiteral("--resposta"), QStringLiteral("Falha: erro interno")},
         {},
         QStringLiteral("Falha: erro interno"),
         QStringLiteral(
             "Não foi possível buscar as versões atuais no site!\r\nFalha: erro interno"),
         false},
        {{QStringLiteral("--erro-http"), QStringLiteral("500")},
         {},
         QStringLiteral("ERRO"),
         QStringLiteral("Não foi possível buscar as versões atuais no site!\r\nLerASP - Ocorreu o "
                        "erro -2147467259 - Erro HTTP 500 (erro interno do servidor)"),
         false},
        {{QStringLiteral("--corpo-vazio")},
         {},
         QStringLiteral("ERRO"),
         QStringLiteral("Não foi possível buscar as versões atuais no site!\r\nLerASP - Ocorreu o "
                        "erro -2147467259 - "),
         false},
        {{QStringLiteral("--sem-fim")},
         {},
         QStringLiteral("ERRO"),
         QStringLiteral("Não foi possível buscar as versões atuais no site!\r\nLerASP - Ocorreu o "
                        "erro -2147467259 - A resposta do site é grande demais para ser lida."),
         false},
        {{QStringLiteral("--gotejar")},
         QStringLiteral("TempoLimite=2\n"),
         QStringLiteral("ERRO"),
         QStringLiteral("Não foi possível buscar as versões atuais no site!\r\nLerASP - Ocorreu o "
                        "erro -2147467259 - O site não respondeu em 2 segundos"),
         false},
        {{QStringLiteral("--mudo")},
         QStringLiteral("TempoLimite=1\n"),
         QStringLiteral("ERRO"),
         QStringLiteral("Não foi possível buscar as versões atuais no site!\r\nLerASP - Ocorreu o "
                        "erro -2147467259 - O site "
                        "não respondeu em 1 segundos"),
         false},
        {{QStringLiteral("--outra-coluna"), QStringLiteral("OUTRA")},
         {},
         QStringLiteral("OK"),
         {},
         true},
        {{QStringLiteral("--redirecionar"), QStringLiteral("--versao"), QStringLiteral("9.1.2"),
          QStringLiteral("--versao-of"), QStringLiteral("1")},
         {},
         QStringLiteral("9.1.2;1"),
         {},
         true},
    };
    for (const auto& c : casos) {
        // Each SiteLocal lives for one pass of the loop only, so every case has a fresh site and
        // address.
        SiteLocal site(c.argumentos);
        usar(site.endereco(), c.extra);
        // Cleared per case so each case sees only its own box.
        interacao.mensagens.clear();
        // The options joined into one line are printed on failure, to tell which case went wrong.
        EXPECT_EQ(pedir(QStringLiteral("VERSAOTALVO11")), c.resultado)
            << c.argumentos.join(' ').toStdString();
        EXPECT_EQ(asp.Resposta, c.resposta) << c.argumentos.join(' ').toStdString();
        // An answer the client accepts, such as the one under another column name (Resposta "OK")
        // or one reached through a redirect, must show no box.
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(interacao.mensagens.empty());
        } else {
            ASSERT_EQ(interacao.mensagens.size(), 1u) << c.argumentos.join(' ').toStdString();
            // Prefix only: whatever follows the expected text in the box is not checked.
            EXPECT_TRUE(interacao.mensagens[0].texto.startsWith(c.mensagem))
                << interacao.mensagens[0].texto.toStdString();
            // The caller gets the composed text back.
            if (c.resposta == QStringLiteral("ERRO")) {
                EXPECT_EQ(mensagemErro, interacao.mensagens[0].texto);
            }
        }
    }
}

// A 404 in silent mode shows no box, yet Resposta and mensagemErro are set just as in a loud call,
// so the caller still has the text.
TEST_F(Cliente, SilentCallKeepsTheOutcome) {
    SiteLocal site({QStringLiteral("--erro-http"), QStringLiteral("404")});
    usar(site.endereco());
    EXPECT_FALSE(pedir(QStringLiteral("VERSAOTALVO11"), true, false, true));
    EXPECT_TRUE(interacao.mensagens.empty());
    EXPECT_EQ(asp.Resposta, QStringLiteral("ERRO"));
    EXPECT_TRUE(mensagemErro.startsWith(QStringLiteral(
        "Não foi possível buscar as versões atuais no site!\r\nLerASP - Ocorreu o erro ")));
}

// Odd-length hex "41A": the pair "41" is one byte, and the lone final "A" is read as "AA", i.e.
// 0xAA. Each byte is then XORed with the key character at its place, 0x41 ^ 'V' and 0xAA ^ 'Z',
// giving two characters.
TEST_F(Cliente, OddLengthCipheredAnswerDecodesItsLastDigitAsAPair) {
    SiteLocal site({QStringLiteral("--resposta"), QStringLiteral("41A")});
    usar(site.endereco());
    ASSERT_TRUE(pedir(QStringLiteral("VERSAOTALVO11")));
    EXPECT_EQ(asp.Resposta, fCifrarTexto(QStringLiteral("41A"), kChave, false));
    EXPECT_EQ(asp.Resposta.size(), 2);
    // The second character is compared through deCodigos8, not as a raw code.
    EXPECT_EQ(asp.Resposta.at(1).unicode(),
              deCodigos8(QByteArray(1, char(0xAA ^ 'Z'))).at(0).unicode());
}

TEST_F(Cliente, CacheCleanUpDeletesOnlyTheFirstMatch) {
    // Only the cache folder set by usar matters here; no request is made.
    usar(QStringLiteral("http://127.0.0.1:9"));
    QDir(dir.path()).mkpath(QStringLiteral("cache"));
    // The test expects the three names other than Talvo9ws.htm to count as the page's entries,
    // whatever their letter case.
    for (const char* nome : {"a-Talvo9ws.asp", "b-TALVO9WS.ASP", "asp-de-talvo9ws", "Talvo9ws.htm"})
        vvz::teste::escrever(dir.filePath(QStringLiteral("cache/") + QString::fromLatin1(nome)),
                             "x");
    // One call removes one matching entry: 4 files become 3.
    asp.pExcluirArquivosTemporarios(QStringLiteral("Talvo9ws.asp"));
    EXPECT_EQ(vvz::teste::entradas(dir.filePath(QStringLiteral("cache"))).size(), 3);
    // Two more calls remove the two other matches, leaving only the ".htm" file.
    asp.pExcluirArquivosTemporarios(QStringLiteral("Talvo9ws.asp"));
    asp.pExcluirArquivosTemporarios(QStringLiteral("Talvo9ws.asp"));
    EXPECT_EQ(vvz::teste::entradas(dir.filePath(QStringLiteral("cache"))),
              QStringList{QStringLiteral("Talvo9ws.htm")});
}

TEST_F(Cliente, GenericModeSendsTheQueryVerbatim) {
    // A site with no options; its page expects a ciphered command, so a plain query fails with
    // ERRO.
    SiteLocal site;
    usar(site.endereco());
    // Generic, not deciphered and silent: the query goes without COMANDO or CS.
    EXPECT_FALSE(pedir(QStringLiteral("A=1&b=2"), false, true, true));  // the page wants a command
    EXPECT_TRUE(asp.Resposta.contains(QStringLiteral("ERRO")));
    ASSERT_EQ(site.requisicoes().size(), 1);
    EXPECT_TRUE(site.requisicoes().front().endsWith(QStringLiteral("/Talvo9ws.asp?A=1&b=2")))
        << site.requisicoes().front().toStdString();
    EXPECT_TRUE(interacao.mensagens.empty());  // silent
}

// The site sits behind a local proxy that forwards to site.porta(); the client learns of the proxy
// only through the environment variables below.
TEST_F(Cliente, SiteBehindTheSystemsProxy) {
    SiteLocal site({QStringLiteral("--versao"), QStringLiteral("11.02.0001"),
                    QStringLiteral("--versao-of"), QStringLiteral("11.02.001")});
    ProxyLocal proxy(site.porta());
    const QByteArray enderecoProxy = proxy.endereco().toUtf8();
    // Both letter cases of the proxy variable point at the local proxy, while the no_proxy and
    // all_proxy ones are given nullopt.
    const VariavelDeAmbiente variaveis[] = {
        {"http_proxy", enderecoProxy}, {"HTTP_PROXY", enderecoProxy}, {"no_proxy", std::nullopt},
        {"NO_PROXY", std::nullopt},    {"all_proxy", std::nullopt},   {"ALL_PROXY", std::nullopt}};
    // A name that never resolves (and not loopback, which Qt never sends to a proxy): only the
    // proxy, which takes everything to the site, can get the request there.
    const QString endereco = QStringLiteral("http://site-do-fabricante.invalid");
    usar(endereco);
    ASSERT_TRUE(pedir(QStringLiteral("VERSAOTALVO11"))) << mensagemErro.toStdString();
    EXPECT_EQ(asp.Resposta, QStringLiteral("11.02.0001;11.02.001"));
    ASSERT_EQ(proxy.requisicoes().size(), 1);
    // A request through a proxy carries the full address after GET, so the proxy's log shows the
    // configured host and the ciphered command.
    EXPECT_TRUE(proxy.requisicoes().front().startsWith(QStringLiteral("GET ") + endereco +
                                                       QStringLiteral("/Talvo9ws.asp?COMANDO=")))
        << proxy.requisicoes().front().toStdString();
    EXPECT_TRUE(interacao.mensagens.empty());
}

// Why the page could not be read, on the line after the caller's sentence: the certificate, a
// redirect that goes round or that would leave https.
TEST_F(Cliente, WhyTheWayToThePageFailedFollowsTheCallersSentence) {
    // Skipped when nginx is not installed.
    if (!vvz::teste::NginxLocal::disponivel()) GTEST_SKIP() << "nginx is missing";
    using vvz::teste::NginxLocal;
    // One folder holds the certificate, the key and the nginx files for all three servers.
    QTemporaryDir pasta;
    const vvz::teste::Certificado c =
        vvz::teste::fazerCertificado(pasta.path(), vvz::teste::TipoCertificado::autoassinado);
    const QString frase = QStringLiteral("Não foi possível buscar as versões atuais no site!\r\n");
    const QString erroGeral = frase + QStringLiteral("LerASP - Ocorreu o erro -2147467259 - ");

    {
        // Each block is its own scope, so each server is gone before the next starts. An untrusted
        // self-signed certificate is reported right after the caller's sentence, without the
        // "LerASP - Ocorreu o erro" part.
        NginxLocal nginx({.pasta = pasta.path(), .certificado = c.certificado, .chave = c.chave});
        usar(nginx.endereco());
        EXPECT_FALSE(pedir(QStringLiteral("VERSAOTALVO11")));
        EXPECT_EQ(asp.Resposta, QStringLiteral("ERRO"));
        EXPECT_EQ(mensagemErro, frase + QStringLiteral("O certificado do site é autoassinado: "
                                                       "nenhuma autoridade confiável o emitiu"));
    }
    {
        // Plain HTTP, with the page redirecting to its own address, so following it never ends;
        // the client gives up after 10.
        NginxLocal nginx({.pasta = pasta.path(),
                          .mais = QStringLiteral("location = /Talvo9ws.asp { return 302 "
                                                 "$request_uri; }")});
        usar(nginx.endereco());
        EXPECT_FALSE(pedir(QStringLiteral("VERSAOTALVO11")));
        EXPECT_EQ(mensagemErro, erroGeral + QStringLiteral("O site redirecionou mais de 10 vezes: "
                                                           "os endereços levam de um a outro em "
                                                           "círculo"));
    }
    {
        // SSL_CERT_FILE names the self-signed certificate, so TLS succeeds and it is the redirect
        // that fails.
        const vvz::teste::VariavelDeAmbiente confianca("SSL_CERT_FILE",
                                                       QFile::encodeName(c.certificado));
        // A free port, used only to build the http target of the redirect out of https.
        const int claro = vvz::teste::portaLivre();
        NginxLocal nginx({.pasta = pasta.path(),
                          .certificado = c.certificado,
                          .chave = c.chave,
                          .mais = QStringLiteral("location = /Talvo9ws.asp { return 302 "
                                                 "http://127.0.0.1:%1$request_uri; }")
                                      .arg(claro)});
        usar(nginx.endereco());
        EXPECT_FALSE(pedir(QStringLiteral("VERSAOTALVO11")));
        EXPECT_TRUE(mensagemErro.startsWith(
            erroGeral +
            QStringLiteral("Redirecionamento recusado para http://127.0.0.1:%1/Talvo9ws.asp?")
                .arg(claro)))
            << mensagemErro.toStdString();
        // Prefix and suffix only: the query between them is the ciphered command, which the test
        // does not rebuild.
        EXPECT_TRUE(mensagemErro.endsWith(
            QStringLiteral(": de um endereço seguro (https), só para outro seguro")))
            << mensagemErro.toStdString();
    }
    // One box per failure, each starting with the caller's sentence.
    ASSERT_EQ(interacao.mensagens.size(), 3u);
    for (const auto& m : interacao.mensagens) EXPECT_TRUE(m.texto.startsWith(frase));
}

// First a proxy on a free port where nothing answers, then, if tinyproxy is installed, one that
// asks for a login.
TEST_F(Cliente, AProxyThatCannotBeReachedOrWantsALoginIsNamed) {
    const QString endereco = QStringLiteral("http://site-do-fabricante.invalid");
    {
        // A free port with nothing listening, so the connection to the proxy itself fails.
        const int porta = vvz::teste::portaLivre();
        const QByteArray proxy = QStringLiteral("http://127.0.0.1:%1").arg(porta).toUtf8();
        const VariavelDeAmbiente variaveis[] = {
            {"http_proxy", proxy},      {"HTTP_PROXY", proxy},       {"no_proxy", std::nullopt},
            {"NO_PROXY", std::nullopt}, {"all_proxy", std::nullopt}, {"ALL_PROXY", std::nullopt}};
        usar(endereco);
        EXPECT_FALSE(pedir(QStringLiteral("VERSAOTALVO11")));
        EXPECT_EQ(asp.Resposta, QStringLiteral("SEMCONEXAO"));
        ASSERT_EQ(interacao.mensagens.size(), 1u);
        // The message names the proxy by host and port, and the site it was meant to reach.
        EXPECT_EQ(interacao.mensagens[0].texto,
                  QStringLiteral("Não foi possível conectar-se ao proxy 127.0.0.1:%1 para chegar "
                                 "ao servidor de licenças http://site-do-fabricante.invalid!")
                      .arg(porta));
    }
    // Skipped here, after the first half has run, when tinyproxy is missing.
    if (!vvz::teste::TinyproxyLocal::disponivel()) GTEST_SKIP() << "tinyproxy is missing";
    // It asks for the user usuario and the password senha, which the settings never give the
    // client, so the proxy answers 407.
    vvz::teste::TinyproxyLocal tinyproxy(QStringLiteral("usuario"), QStringLiteral("senha"));
    const QByteArray proxy = tinyproxy.endereco().toUtf8();
    const VariavelDeAmbiente variaveis[] = {
        {"http_proxy", proxy},      {"HTTP_PROXY", proxy},       {"no_proxy", std::nullopt},
        {"NO_PROXY", std::nullopt}, {"all_proxy", std::nullopt}, {"ALL_PROXY", std::nullopt}};
    usar(endereco);
    interacao.mensagens.clear();
    EXPECT_FALSE(pedir(QStringLiteral("VERSAOTALVO11")));
    // The 407 comes back as an error answer with the LerASP prefix, unlike the unreachable proxy
    // above, which gives the connection wording.
    EXPECT_EQ(mensagemErro,
              QStringLiteral("Não foi possível buscar as versões atuais no site!\r\nLerASP - "
                             "Ocorreu o erro -2147467259 - O proxy 127.0.0.1:%1 exige usuário e "
                             "senha (HTTP 407)")
                  .arg(tinyproxy.porta()));
}
