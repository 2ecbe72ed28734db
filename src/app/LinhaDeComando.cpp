#include "LinhaDeComando.h"

#include "ExecucaoDownloads.h"

#include <QCommandLineParser>

namespace vvz {

namespace {

/// The options any command may take, with their usage lines.
struct Opcao {
    const char* nome;
    const char* uso;
    Escolha resposta;
};
const Opcao kOpcoes[] = {
    {"--sim", "responde Sim às perguntas (comandos sem janela)", Escolha::sim},
    {"--nao", "responde Não às perguntas (o padrão)", Escolha::nao},
};

// The usage's columns: a name that fits shares its line with the description.
constexpr qsizetype kColunaNome = 2;
constexpr qsizetype kColunaUso = 15;

/// The name as the parser knows it, without its dashes.
QString semTracos(const char* nome) {
    return QString::fromLatin1(nome).mid(2);
}

const Comando* comandoDe(std::span<const Comando> comandos, const QString& nome) {
    for (const Comando& c : comandos)
        if (semTracos(c.nome) == nome) return &c;
    return nullptr;
}

/// The optional values joined to their commands ("--baixar MAG,OF" as "--baixar=MAG,OF", a bare
/// "--baixar" as "--baixar="), so that the parser, which knows no optional values, reads both.
QStringList juntarValoresOpcionais(std::span<const Comando> comandos,
                                   const QStringList& argumentos) {
    QStringList r;
    for (qsizetype i = 0; i < argumentos.size(); ++i) {
        const Comando* c = argumentos.at(i).startsWith(QStringLiteral("--"))
                               ? comandoDe(comandos, argumentos.at(i).mid(2))
                               : nullptr;
        if (i == 0 || !c || c->valores != Valores::opcional) {
            r << argumentos.at(i);
            continue;
        }
        const QString nome = argumentos.at(i);
        const bool temValor =
            i + 1 < argumentos.size() && !argumentos.at(i + 1).startsWith(QLatin1Char('-'));
        r << nome + QLatin1Char('=') + (temValor ? argumentos.at(++i) : QString());
    }
    return r;
}

/// Takes out of the arguments the second value of a command that has two: the argument right
/// after its first value, whatever it looks like (a folder may start with a dash).
std::optional<QString> tirarSegundoValor(std::span<const Comando> comandos,
                                         QStringList& argumentos) {
    for (const Comando& c : comandos) {
        if (c.valores != Valores::dois) continue;
        const QString nome = QString::fromLatin1(c.nome);
        for (qsizetype i = 1; i < argumentos.size(); ++i) {
            const qsizetype segundo = argumentos[i] == nome                               ? i + 2
                                      : argumentos[i].startsWith(nome + QLatin1Char('=')) ? i + 1
                                                                                          : -1;
            if (segundo < 0) continue;
            if (segundo >= argumentos.size()) return std::nullopt;
            return argumentos.takeAt(segundo);
        }
    }
    return std::nullopt;
}

}  // namespace

std::variant<LinhaDeComando, UsoIncorreto> lerLinhaDeComando(std::span<const Comando> comandos,
                                                             const QStringList& recebidos) {
    QStringList argumentos = juntarValoresOpcionais(comandos, recebidos);
    const std::optional<QString> segundoValor = tirarSegundoValor(comandos, argumentos);
    QCommandLineParser parser;
    // "-listar" is not "--listar": single-dash words stay unknown, as they always were.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    QStringList nomes;
    for (const Opcao& o : kOpcoes) {
        nomes << semTracos(o.nome);
        parser.addOption(QCommandLineOption(nomes.last()));
    }
    for (const Comando& c : comandos) {
        nomes << semTracos(c.nome);
        parser.addOption(c.valores == Valores::nenhum
                             ? QCommandLineOption(nomes.last())
                             : QCommandLineOption(nomes.last(), {}, QStringLiteral("valor")));
        if (c.opcao && !nomes.contains(QString::fromLatin1(c.opcao))) {
            nomes << QString::fromLatin1(c.opcao);
            parser.addOption(QCommandLineOption(nomes.last(), {}, QStringLiteral("valor")));
        }
    }
    const auto erro = [](const QString& argumento) { return UsoIncorreto{argumento}; };

    // "--" would end the options; nothing here takes arguments after it.
    if (argumentos.contains(QStringLiteral("--"))) return erro(QStringLiteral("--"));
    if (!parser.parse(argumentos)) {
        // An unknown option, or a command that lacks its value (it is then the last argument).
        for (const QString& a : argumentos.mid(1)) {
            const QString nome = a.mid(2).section(QLatin1Char('='), 0, 0);
            if (a.startsWith(QLatin1Char('-')) &&
                (!a.startsWith(QStringLiteral("--")) || !nomes.contains(nome)))
                return erro(a);
        }
        return erro(argumentos.last());
    }
    if (!parser.positionalArguments().isEmpty()) return erro(parser.positionalArguments().first());

    LinhaDeComando linha;
    QString opcaoDada;  // the name of a command's own option that was given
    for (const QString& nome : parser.optionNames()) {
        const Opcao* opcao = nullptr;
        for (const Opcao& o : kOpcoes)
            if (semTracos(o.nome) == nome) opcao = &o;
        const Comando* comando = comandoDe(comandos, nome);
        if (opcao) {
            linha.resposta = opcao->resposta;
        } else if (!comando) {
            opcaoDada = nome;
            linha.opcao = parser.value(nome);
        } else if (linha.comando) {
            return erro(QStringLiteral("--") + nome);  // a second command
        } else {
            linha.comando = comando;
            if (comando->valores != Valores::nenhum) linha.valor = parser.value(nome);
        }
    }
    // A command's own option belongs to that command alone.
    if (linha.opcao && (!linha.comando || !linha.comando->opcao ||
                        opcaoDada != QLatin1String(linha.comando->opcao)))
        return erro(QStringLiteral("--") + opcaoDada);
    if (linha.comando && linha.comando->valores == Valores::dois) {
        // The command with two values lacks its second one.
        if (!segundoValor) return erro(argumentos.last());
        linha.segundoValor = *segundoValor;
    }
    if (linha.comando && linha.comando->programas && !linha.valor.isEmpty()) {
        QString desconhecido;
        linha.programas = fProgramasDosCodigos(linha.valor, desconhecido);
        if (!linha.programas)
            return UsoIncorreto{desconhecido, UsoIncorreto::Motivo::programa, linha.comando->nome};
    }
    return linha;
}

QString textoDeUso(std::span<const Comando> comandos) {
    const auto linhas = [](const QString& assinatura, const char* uso) {
        const QString margem(kColunaUso, QLatin1Char(' '));
        const QString largura = QString(kColunaNome, QLatin1Char(' ')) + assinatura;
        QString r = largura.size() < kColunaUso ? largura.leftJustified(kColunaUso)
                                                : largura + QLatin1Char('\n') + margem;
        r += QString::fromUtf8(uso).replace(QLatin1Char('\n'), QLatin1Char('\n') + margem);
        return r + QLatin1Char('\n');
    };
    QString r = QStringLiteral(
        "Uso: vuveruzarav [comando] [opções]\n"
        "\n"
        "Sem comando, abre a janela principal com a pasta atual como pasta inicial.\n"
        "\n"
        "Comandos (sem janela; mensagens vão para a saída de erros):\n");
    for (const Comando& c : comandos) {
        QString assinatura = QString::fromLatin1(c.nome);
        if (*c.argumentos) assinatura += QLatin1Char(' ') + QString::fromUtf8(c.argumentos);
        r += linhas(assinatura, c.uso);
    }
    r += QStringLiteral("\nOpções:\n");
    for (const Opcao& o : kOpcoes) r += linhas(QString::fromLatin1(o.nome), o.uso);
    return r;
}

QByteArray textoUsoIncorreto(std::span<const Comando> comandos, const UsoIncorreto& erro) {
    const QByteArray motivo =
        erro.motivo == UsoIncorreto::Motivo::programa
            ? "vuveruzarav: programa desconhecido em " + QByteArray(erro.comando) + ": \"" +
                  erro.argumento.toLocal8Bit() + "\"\n\n"
            : "vuveruzarav: argumento desconhecido: " + erro.argumento.toLocal8Bit() + "\n\n";
    return motivo + textoDeUso(comandos).toUtf8();
}

}  // namespace vvz
