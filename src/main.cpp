// vuveruzarav: the main window, or one headless command on the start directory. This file only
// reads the command line and hands over; the commands live in the core (app/Comandos).

#include "app/Aplicacao.h"
#include "app/Comandos.h"
#include "app/ExecucaoDownloads.h"
#include "app/gui/InteracaoJanela.h"
#include "app/gui/Mostruario.h"
#include "app/gui/Principal.h"
#include "base/Ambiente.h"
#include "base/Versoes.h"
#include "ui/gui/Traducao.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <cstdio>
#include <optional>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

const char* const kUso =
    "Uso: vuveruzarav [comando] [opções]\n"
    "\n"
    "Sem comando, abre a janela principal com a pasta atual como pasta inicial.\n"
    "\n"
    "Comandos (sem janela; mensagens vão para a saída de erros):\n"
    "  --listar     executa a inicialização e lista os painéis e o estado\n"
    "  --atualizar  atualiza todos os locais (se as regras permitirem), mostrando o histórico\n"
    "  --baixar [PROGRAMAS]\n"
    "               baixa do site os pacotes da versão atual dos programas marcados na janela\n"
    "               de downloads, ou dos programas dados (ex.: MAG,OF), que ficam marcados\n"
    "  --restaurar PASTA\n"
    "               restaura em todos os locais os backups dessa pasta de Backups\n"
    "               (ex.: 1101123, 1101123-2, SemVersao)\n"
    "  --criar-base cria um Vuveruzarav.mdb vazio na pasta atual (nunca sobre um existente)\n"
    "  --versao-arquivo ARQUIVO\n"
    "               mostra o recurso de versão de um executável\n"
    "  --tema       mostra o tema que a janela principal usaria (número e nome)\n"
    "  --temas      lista os temas do menu de temas (conforme os arquivos da pasta Dlls)\n"
    "  --tema-usuario BASE\n"
    "               mostra o tema gravado para o usuário 0 nessa base do Talvo, depois das\n"
    "               regras de carga (sem tema gravado: Branco 2013; sem o arquivo: Azul 2003)\n"
    "  --mostruario [--base BASE]\n"
    "               abre o mostruário da barra de formatação, da legenda, das notificações e\n"
    "               do menu de temas; o tema escolhido é gravado para o usuário 0 na BASE\n"
    "               (criada se não existir)\n"
    "  --locais     lista os locais cadastrados (local, código, programa, pasta)\n"
    "  --registrar-local PROGRAMA PASTA\n"
    "               cadastra a pasta de um programa (número 0 a 3 ou nome: Magnus, TRM,\n"
    "               BLC, Oficina), com as mesmas críticas da ficha Computadores\n"
    "  --remover-local CODIGO\n"
    "               remove o local desse código (pergunta antes: confirme com --sim)\n"
    "  --help       mostra esta ajuda\n"
    "  --version    mostra a versão do programa\n"
    "\n"
    "Opções:\n"
    "  --sim        responde Sim às perguntas (comandos sem janela)\n"
    "  --nao        responde Não às perguntas (o padrão)\n";

// The showcase's option: the suite database that keeps the chosen theme.
const char* const kOpcaoBase = "base";
// The commands, of which at most one is given; those with a value take the next argument.
const char* const kComandos[] = {"listar",        "atualizar",      "baixar", "restaurar",
                                 "criar-base",    "versao-arquivo", "tema",   "temas",
                                 "tema-usuario",  "mostruario",     "locais", "registrar-local",
                                 "remover-local", "help",           "version"};
const char* const kComandosComValor[] = {"baixar",          "restaurar",     "versao-arquivo",
                                         "registrar-local", "remover-local", "tema-usuario",
                                         kOpcaoBase};
// Its value may be left out: "--baixar" alone downloads the ticked programs.
const QString kValorOpcional = QStringLiteral("--baixar");
// The command whose value is followed by a second one, the folder.
const char* const kComandoComDoisValores = "registrar-local";

struct Linha {
    QString comando;  ///< "" for the window
    QString valor;
    std::optional<QString> base;  ///< --base, for the showcase
    std::optional<QString> segundoValor;
    vvz::Resposta resposta = vvz::Resposta::nao;
};

int usoIncorreto(const QString& argumento,
                 const char* motivo = "vuveruzarav: argumento desconhecido: %s\n\n%s") {
    std::fprintf(stderr, motivo, argumento.toLocal8Bit().constData(), kUso);
    return 2;
}

/// The optional value joined to its option ("--baixar MAG,OF" as "--baixar=MAG,OF", a bare
/// "--baixar" as "--baixar="), so that the parser, which knows no optional values, reads both.
QStringList juntarValorOpcional(const QStringList& argumentos) {
    QStringList r;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        if (i == 0 || argumentos.at(i) != kValorOpcional) {
            r << argumentos.at(i);
            continue;
        }
        const bool temValor =
            i + 1 < argumentos.size() && !argumentos.at(i + 1).startsWith(QLatin1Char('-'));
        r << kValorOpcional + QLatin1Char('=') + (temValor ? argumentos.at(++i) : QString());
    }
    return r;
}

bool saidaEhTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(fileno(stdout)) != 0;
#endif
}

bool comValor(const QString& nome) {
    for (const char* c : kComandosComValor)
        if (nome == QLatin1String(c)) return true;
    return false;
}

/// Takes out of the arguments the second value of the command that has two: the argument right
/// after its first value, whatever it looks like (a folder may start with a dash).
std::optional<QString> tirarSegundoValor(QStringList& argumentos) {
    const QString nome = QStringLiteral("--") + QLatin1String(kComandoComDoisValores);
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const qsizetype segundo = argumentos[i] == nome                               ? i + 2
                                  : argumentos[i].startsWith(nome + QLatin1Char('=')) ? i + 1
                                                                                      : -1;
        if (segundo < 0) continue;
        if (segundo >= argumentos.size()) return std::nullopt;
        return argumentos.takeAt(segundo);
    }
    return std::nullopt;
}

/// Reads the command line; the argument to complain about when it is not understood.
std::optional<QString> ler(QStringList argumentos, Linha& linha) {
    linha.segundoValor = tirarSegundoValor(argumentos);
    QCommandLineParser parser;
    // "-listar" is not "--listar": single-dash words stay unknown, as they always were.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    QStringList nomes{QStringLiteral("sim"), QStringLiteral("nao"), QLatin1String(kOpcaoBase)};
    for (const char* c : kComandos) nomes << QString::fromLatin1(c);
    for (const QString& nome : nomes)
        parser.addOption(comValor(nome) ? QCommandLineOption(nome, {}, QStringLiteral("valor"))
                                        : QCommandLineOption(nome));

    // "--" would end the options; nothing here takes arguments after it.
    if (argumentos.contains(QStringLiteral("--"))) return QStringLiteral("--");
    if (!parser.parse(argumentos)) {
        // An unknown option, or a command that lacks its value (it is then the last argument).
        for (const QString& a : argumentos.mid(1)) {
            const QString nome = a.mid(2).section(QLatin1Char('='), 0, 0);
            if (a.startsWith(QLatin1Char('-')) &&
                (!a.startsWith(QStringLiteral("--")) || !nomes.contains(nome)))
                return a;
        }
        return argumentos.last();
    }
    if (!parser.positionalArguments().isEmpty()) return parser.positionalArguments().first();
    for (const QString& nome : parser.optionNames()) {
        if (nome == QStringLiteral("sim")) {
            linha.resposta = vvz::Resposta::sim;
        } else if (nome == QStringLiteral("nao")) {
            linha.resposta = vvz::Resposta::nao;
        } else if (nome == QLatin1String(kOpcaoBase)) {
            linha.base = parser.value(nome);
        } else if (!linha.comando.isEmpty()) {
            return QStringLiteral("--") + nome;  // a second command
        } else {
            linha.comando = nome;
            if (comValor(nome)) linha.valor = parser.value(nome);
        }
    }
    // --base belongs to the showcase alone.
    if (linha.base && linha.comando != QStringLiteral("mostruario"))
        return QStringLiteral("--") + QLatin1String(kOpcaoBase);
    // The command with two values lacks its second one.
    if (linha.comando == QLatin1String(kComandoComDoisValores) && !linha.segundoValor)
        return argumentos.last();
    return std::nullopt;
}

void paraSaidaPadrao(const QString& texto) {
    std::fputs(texto.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

int janela(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vuveruzarav"));
    vvz::ui::pCarregarTraducaoQt();
    vvz::InteracaoJanela interacao;
    vvz::RelogioReal relogio;
    vvz::Ambiente amb(interacao, relogio);
    vvz::Aplicacao app(amb);
    vvz::Principal principal(app);
    interacao.definirJanela(&principal);
    if (!principal.carregar()) return 1;
    principal.show();
    return QApplication::exec();
}

int mostruario(int argc, char** argv, const QString& base) {
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vuveruzarav"));
    vvz::ui::pCarregarTraducaoQt();
    vvz::InteracaoJanela interacao;
    vvz::RelogioReal relogio;
    vvz::Ambiente amb(interacao, relogio);
    vvz::definirPastas(amb.estado, QDir::currentPath());
    amb.config = vvz::Configuracao::carregar(amb.estado.PastaInicial);
    vvz::Mostruario janela(amb);
    interacao.definirJanela(&janela);
    if (!janela.carregar(base)) return 1;
    janela.show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QStringList argumentos;
    for (int i = 0; i < argc; ++i) argumentos << QString::fromLocal8Bit(argv[i]);
    Linha linha;
    if (const std::optional<QString> errado = ler(juntarValorOpcional(argumentos), linha))
        return usoIncorreto(*errado);
    std::optional<std::array<bool, vvz::kNumeroProgramas>> nomeados;
    if (linha.comando == QStringLiteral("baixar") && !linha.valor.isEmpty()) {
        QString desconhecido;
        nomeados = vvz::fProgramasDosCodigos(linha.valor, desconhecido);
        if (!nomeados)
            return usoIncorreto(desconhecido,
                                "vuveruzarav: programa desconhecido em --baixar: \"%s\"\n\n%s");
    }

    if (linha.comando.isEmpty()) return janela(argc, argv);
    if (linha.comando == QStringLiteral("mostruario"))
        return mostruario(argc, argv, linha.base.value_or(QString()));
    if (linha.comando == QStringLiteral("help")) {
        std::fputs(kUso, stdout);
        return 0;
    }
    if (linha.comando == QStringLiteral("version")) {
        paraSaidaPadrao(QStringLiteral("vuveruzarav %1\n").arg(vvz::fVersaoPacote()));
        return 0;
    }

    QCoreApplication qapp(argc, argv);
    vvz::InteracaoConsole interacao(linha.resposta);
    vvz::RelogioReal relogio;
    if (linha.comando == QStringLiteral("listar"))
        return vvz::comandoListar(interacao, relogio, paraSaidaPadrao);
    if (linha.comando == QStringLiteral("atualizar"))
        return vvz::comandoAtualizar(interacao, relogio, paraSaidaPadrao);
    if (linha.comando == QStringLiteral("baixar"))
        return vvz::comandoBaixar(interacao, relogio, nomeados, saidaEhTerminal(), paraSaidaPadrao);
    if (linha.comando == QStringLiteral("restaurar"))
        return vvz::comandoRestaurar(interacao, relogio, linha.valor, paraSaidaPadrao);
    if (linha.comando == QStringLiteral("tema"))
        return vvz::comandoTema(interacao, relogio, paraSaidaPadrao);
    if (linha.comando == QStringLiteral("temas"))
        return vvz::comandoTemas(interacao, relogio, paraSaidaPadrao);
    if (linha.comando == QStringLiteral("tema-usuario"))
        return vvz::comandoTemaUsuario(interacao, relogio, linha.valor, paraSaidaPadrao);
    if (linha.comando == QStringLiteral("locais"))
        return vvz::comandoLocais(interacao, relogio, paraSaidaPadrao);
    if (linha.comando == QStringLiteral("registrar-local"))
        return vvz::comandoRegistrarLocal(interacao, relogio, linha.valor, *linha.segundoValor,
                                          paraSaidaPadrao);
    if (linha.comando == QStringLiteral("remover-local"))
        return vvz::comandoRemoverLocal(interacao, relogio, linha.valor, paraSaidaPadrao);
    if (linha.comando == QStringLiteral("criar-base"))
        return vvz::comandoCriarBase(interacao, paraSaidaPadrao);
    return vvz::comandoVersaoArquivo(interacao, linha.valor, paraSaidaPadrao);
}
