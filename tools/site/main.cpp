// vuveruzarav-site: the maker's web site played on 127.0.0.1 for the tests and the demo.

#include "Site.h"

#include <httplib.h>
#include <QCommandLineParser>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <thread>

namespace {

// Shared stop flag: the signal handler sets it, the watcher thread in main polls it, and the same
// object is also passed to the Site constructor.
std::atomic<bool> gParar{false};

// The handler only sets the flag. The watcher thread in main does the actual stopping, so no
// server call runs inside a signal handler.
extern "C" void pedirParada(int) {
    gParar.store(true);
}

// Too many waiting clients (slow transfers, a mute site) must not starve the others.
constexpr std::size_t kTrabalhadores = 32;

// The usage text is printed as it stands for -h/--help. It is not generated from the parser, so it
// must be kept in step with the options in lerOpcoes by hand.
const char* const kUso =
    "Uso: vuveruzarav-site [opções]\n"
    "  --porta N             porta em 127.0.0.1 (0 = qualquer livre); escreve \"porta N\"\n"
    "  --pasta DIR           pasta dos pacotes servidos em /Download/Talvo11/\n"
    "  --chave K             chave da cifra (padrão VZR7T4L)\n"
    "  --versao TEXTO        versão de Magnus/TRM/BLC (senão, a do pacote mais novo)\n"
    "  --versao-of TEXTO     versão do Talvo OF (senão, a do pacote mais novo)\n"
    "  --redirecionar        responde 302 para o mesmo endereço sob /r\n"
    "  --sem-tamanho         arquivos sem Content-Length (em partes)\n"
    "  --lento BYTES         arquivos a no máximo BYTES por segundo\n"
    "  --erro-http CODIGO    toda requisição responde esse status\n"
    "  --corpo-vazio         toda requisição responde 200 sem corpo\n"
    "  --download-erro-http CODIGO  só os pacotes respondem esse status\n"
    "  --download-vazio      só os pacotes respondem 200 sem corpo\n"
    "  --download-cortar N   só os pacotes: anuncia o tamanho todo, envia N bytes e fecha\n"
    "  --download-compactado só os pacotes: vão em gzip (Content-Encoding), peça-se o que for\n"
    "  --redirecionar-para NOME  todo pacote de outro nome responde 302 para NOME na\n"
    "                        mesma pasta (o nome vai como está: \"\" e \"..\" também)\n"
    "  --sem-fim             toda requisição responde 200 com um corpo que nunca termina\n"
    "  --gotejar             a página responde um byte por segundo\n"
    "  --outra-coluna NOME   nome da coluna do rowset no lugar de CAMPORESPOSTA\n"
    "  --mudo                aceita conexões e nunca responde\n"
    "  --registro ARQUIVO    acrescenta uma linha por requisição (método e caminho)\n"
    "  --resposta TEXTO      a página responde esse texto, sem cifrar\n";

// Writes the message to stderr in the local 8-bit encoding and hands back the exit code, so
// callers can write return falhar(...). main uses 2 for bad options or a failed Site construction,
// and 1 for listen failures.
int falhar(const QString& mensagem, int codigo) {
    std::fprintf(stderr, "erro: %s\n", mensagem.toLocal8Bit().constData());
    return codigo;
}

// toLongLong clears ok for non-numeric or overflowing text. The range check is inclusive, and
// valor is written even when the result is false. For example, "70000" against 0..65535 gives
// false.
bool numero(const QString& texto, long long minimo, long long maximo, long long& valor) {
    bool ok = false;
    valor = texto.toLongLong(&ok);
    return ok && valor >= minimo && valor <= maximo;
}

/// The options from the command line; false with the message when one is wrong.
bool lerOpcoes(const QStringList& argumentos, vvz::site::Opcoes& o, bool& ajuda, QString& erro) {
    QCommandLineParser p;
    // Single-dash words such as -porta are read as long options rather than as bundles of
    // one-letter flags.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption porta(QStringLiteral("porta"), {}, QStringLiteral("N"));
    const QCommandLineOption pasta(QStringLiteral("pasta"), {}, QStringLiteral("DIR"));
    const QCommandLineOption chave(QStringLiteral("chave"), {}, QStringLiteral("K"));
    const QCommandLineOption versao(QStringLiteral("versao"), {}, QStringLiteral("TEXTO"));
    const QCommandLineOption versaoOF(QStringLiteral("versao-of"), {}, QStringLiteral("TEXTO"));
    const QCommandLineOption redirecionar(QStringLiteral("redirecionar"));
    const QCommandLineOption semTamanho(QStringLiteral("sem-tamanho"));
    const QCommandLineOption lento(QStringLiteral("lento"), {}, QStringLiteral("BYTES"));
    const QCommandLineOption erroHttp(QStringLiteral("erro-http"), {}, QStringLiteral("CODIGO"));
    const QCommandLineOption corpoVazio(QStringLiteral("corpo-vazio"));
    const QCommandLineOption downloadErroHttp(QStringLiteral("download-erro-http"), {},
                                              QStringLiteral("CODIGO"));
    const QCommandLineOption downloadVazio(QStringLiteral("download-vazio"));
    const QCommandLineOption downloadCortar(QStringLiteral("download-cortar"), {},
                                            QStringLiteral("N"));
    const QCommandLineOption downloadCompactado(QStringLiteral("download-compactado"));
    const QCommandLineOption redirecionarPara(QStringLiteral("redirecionar-para"), {},
                                              QStringLiteral("NOME"));
    const QCommandLineOption semFim(QStringLiteral("sem-fim"));
    const QCommandLineOption gotejar(QStringLiteral("gotejar"));
    const QCommandLineOption coluna(QStringLiteral("outra-coluna"), {}, QStringLiteral("NOME"));
    const QCommandLineOption mudo(QStringLiteral("mudo"));
    const QCommandLineOption registro(QStringLiteral("registro"), {}, QStringLiteral("ARQUIVO"));
    const QCommandLineOption resposta(QStringLiteral("resposta"), {}, QStringLiteral("TEXTO"));
    const QCommandLineOption uso(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    p.addOptions({uso,
                  porta,
                  pasta,
                  chave,
                  versao,
                  versaoOF,
                  redirecionar,
                  semTamanho,
                  lento,
                  erroHttp,
                  corpoVazio,
                  downloadErroHttp,
                  downloadVazio,
                  downloadCortar,
                  redirecionarPara,
                  semFim,
                  gotejar,
                  coluna,
                  mudo,
                  registro,
                  resposta,
                  downloadCompactado});
    // Parsing fails on an unknown option or on a value option given without a value, and errorText
    // carries the parser's message.
    if (!p.parse(argumentos)) {
        erro = p.errorText();
        return false;
    }
    // The help flag is only recorded here. A stray argument or any invalid value below still
    // returns false, so main reports the error instead of printing the usage.
    ajuda = p.isSet(uso);
    if (!p.positionalArguments().isEmpty()) {
        erro = QStringLiteral("argumento inesperado: ") + p.positionalArguments().front();
        return false;
    }

    long long valor = 0;
    // An option that is not given leaves its Opcoes field at whatever value the caller's object
    // already holds.
    if (p.isSet(porta)) {
        if (!numero(p.value(porta), 0, 65535, valor)) {
            erro = QStringLiteral("--porta espera um número de 0 a 65535");
            return false;
        }
        // 0 is accepted and means any free port; main resolves it when binding.
        o.porta = static_cast<int>(valor);
    }
    if (p.isSet(pasta)) {
        o.pasta = p.value(pasta);
        // The folder is checked now so that a wrong path fails at startup with exit code 2, rather
        // than when a request arrives.
        if (!QFileInfo(o.pasta).isDir()) {
            erro = QStringLiteral("a pasta não existe: ") + o.pasta;
            return false;
        }
    }
    if (p.isSet(chave)) o.chave = p.value(chave);
    if (p.isSet(versao)) o.versao = p.value(versao);
    if (p.isSet(versaoOF)) o.versaoOF = p.value(versaoOF);
    // Flags are assigned unconditionally, so each one is false when its option is absent.
    o.redirecionar = p.isSet(redirecionar);
    o.semTamanho = p.isSet(semTamanho);
    if (p.isSet(lento)) {
        // The minimum of 1 byte per second excludes 0 and negatives; 2^40 is the largest accepted
        // rate.
        if (!numero(p.value(lento), 1, 1LL << 40, valor)) {
            erro = QStringLiteral("--lento espera um número de bytes por segundo maior que zero");
            return false;
        }
        o.lento = valor;
    }
    if (p.isSet(erroHttp)) {
        if (!numero(p.value(erroHttp), 100, 599, valor)) {
            erro = QStringLiteral("--erro-http espera um status de 100 a 599");
            return false;
        }
        o.erroHttp = static_cast<int>(valor);
    }
    o.corpoVazio = p.isSet(corpoVazio);
    if (p.isSet(downloadErroHttp)) {
        if (!numero(p.value(downloadErroHttp), 100, 599, valor)) {
            erro = QStringLiteral("--download-erro-http espera um status de 100 a 599");
            return false;
        }
        o.downloadErroHttp = static_cast<int>(valor);
    }
    o.downloadVazio = p.isSet(downloadVazio);
    if (p.isSet(downloadCortar)) {
        // 0 is allowed here: the full size is announced and no bytes are sent.
        if (!numero(p.value(downloadCortar), 0, 1LL << 50, valor)) {
            erro = QStringLiteral("--download-cortar espera um número de bytes");
            return false;
        }
        o.downloadCortar = valor;
    }
    o.downloadCompactado = p.isSet(downloadCompactado);
    if (p.isSet(redirecionarPara)) o.redirecionarPara = p.value(redirecionarPara);
    o.semFim = p.isSet(semFim);
    o.gotejar = p.isSet(gotejar);
    if (p.isSet(coluna)) {
        o.coluna = p.value(coluna);
        // An empty column name is rejected, unlike --redirecionar-para, whose value is kept as
        // given even when empty.
        if (o.coluna.isEmpty()) {
            erro = QStringLiteral("--outra-coluna espera um nome");
            return false;
        }
    }
    o.mudo = p.isSet(mudo);
    if (p.isSet(registro)) o.registro = p.value(registro);
    if (p.isSet(resposta)) o.resposta = p.value(resposta);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QStringList argumentos;
    // argv[0] is kept because QCommandLineParser::parse treats the first element as the program
    // name.
    for (int i = 0; i < argc; ++i) argumentos << QString::fromLocal8Bit(argv[i]);
    vvz::site::Opcoes opcoes;
    bool ajuda = false;
    QString erro;
    // Every option error exits with code 2, with a hint to --help appended to the parser's or
    // validator's message.
    if (!lerOpcoes(argumentos, opcoes, ajuda, erro))
        return falhar(erro + QStringLiteral(" (--help mostra as opções)"), 2);
    if (ajuda) {
        std::fputs(kUso, stdout);
        return 0;
    }

    std::signal(SIGINT, pedirParada);
    std::signal(SIGTERM, pedirParada);
#ifdef SIGPIPE
    // Ignoring SIGPIPE means that writing to a client that has already closed produces a write
    // error instead of terminating the process.
    std::signal(SIGPIPE, SIG_IGN);
#endif

    // std::optional lets the constructor run inside the try block while the object is used after
    // it. An exception from the constructor becomes exit code 2 with its message.
    std::optional<vvz::site::Site> site;
    try {
        site.emplace(opcoes, gParar);
    } catch (const std::exception& e) {
        return falhar(QString::fromUtf8(e.what()), 2);
    }
    httplib::Server servidor;
    // This replaces the library's task queue with a fixed pool of kTrabalhadores threads. Each
    // open connection occupies one worker while it is served.
    servidor.new_task_queue = [] { return new httplib::ThreadPool(kTrabalhadores); };
    // The library's default adds SO_REUSEPORT, which would let a second site share a busy port.
    servidor.set_socket_options([](socket_t s) {
        // On Windows the port is bound exclusively. Elsewhere only SO_REUSEADDR is set, which
        // allows rebinding a port left in TIME_WAIT but not sharing one that is in use.
        int um = 1;
#ifdef _WIN32
        setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&um),
                   sizeof(um));
#else
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &um, sizeof(um));
#endif
    });
    // Routes are installed before binding and listening, so the first request already finds them.
    site->instalar(servidor);

    const char* const host = "127.0.0.1";
    int porta = opcoes.porta;
    // bind_to_any_port returns the chosen port, or a negative value on failure. bind_to_port
    // returns a bool, which is mapped here to -1 so a single check covers both cases.
    if (porta == 0)
        porta = servidor.bind_to_any_port(host);
    else if (!servidor.bind_to_port(host, porta))
        porta = -1;
    // The message reports the requested port, which is 0 when any free port was asked for.
    if (porta <= 0)
        return falhar(QStringLiteral("não foi possível escutar em %1:%2")
                          .arg(QString::fromLatin1(host))
                          .arg(opcoes.porta),
                      1);
    // A caller reading stdout can parse this line to learn the actual port.
    std::printf("porta %d\n", porta);
    // The flush matters when stdout is a pipe: it is then fully buffered, and the port line would
    // otherwise not appear until exit.
    std::fflush(stdout);

    std::atomic<bool> terminou{false};
    // The watcher polls every 20 ms because it cannot be woken from the signal handler. terminou
    // lets it leave when listen returns on its own.
    std::thread vigia([&] {
        while (!gParar.load() && !terminou.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // This is reached through terminou with no stop requested: listen has already ended, so
        // there is nothing to stop.
        if (!gParar.load()) return;
        // A mute site holds its requests forever: leave without waiting for them.
        if (opcoes.mudo) std::_Exit(0);
        // stop() makes listen_after_bind return in the main thread.
        servidor.stop();
    });
    // Blocks until stop() is called or the listening socket fails.
    const bool ok = servidor.listen_after_bind();
    // terminou must be set before the join. Otherwise, if listen ended by itself, the watcher
    // would keep polling and join would never return.
    terminou.store(true);
    vigia.join();
    // A listen that ends with an error exits with code 1; a stop requested by a signal exits with
    // 0.
    return ok ? 0 : falhar(QStringLiteral("o servidor parou com erro"), 1);
}
