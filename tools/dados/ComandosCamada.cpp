// definir and vincular: the data-access layer's definition of a suite database, and the linking
// of a table of a front-end file to a server, from the command line. Messages the layer would
// show go to stderr with their icon's name; questions take the answer of --sim or --nao.

#include "Subcomandos.h"

#include "base/Ambiente.h"
#include "base/Relogio.h"
#include "data/Camada_BaseDados.h"
#include "data/Conexao.h"
#include "engine/Banco.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <iostream>
#include <optional>

namespace vvz::dados {

namespace {

/// What the options after the positional arguments ask for.
struct Opcoes {
    std::vector<QString> posicionais;
    std::optional<QString> senha;
    bool copiar = false;
    bool trocarSenha = false;
    Escolha resposta = Escolha::nao;
    std::string erro;
};

/// "-" stands for a secret read from the first line of standard input, so that it need not
/// appear in the process list.
QString valorOuEntrada(const std::string& valor) {
    if (valor != "-") return QString::fromStdString(valor);
    std::string linha;
    std::getline(std::cin, linha);
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    return QString::fromStdString(linha);
}

Opcoes lerOpcoes(const std::vector<std::string>& a, bool aceitaCopia) {
    Opcoes o;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string& x = a[i];
        if (x == "--senha") {
            if (i + 1 >= a.size()) {
                o.erro = "--senha pede um valor";
                return o;
            }
            o.senha = valorOuEntrada(a[++i]);
        } else if (aceitaCopia && x == "--copiar") {
            o.copiar = true;
        } else if (aceitaCopia && x == "--trocar-senha") {
            o.trocarSenha = true;
        } else if (x == "--sim") {
            o.resposta = Escolha::sim;
        } else if (x == "--nao") {
            o.resposta = Escolha::nao;
        } else if (x.size() > 1 && x.rfind("--", 0) == 0) {
            o.erro = "opção desconhecida: " + x;
            return o;
        } else {
            o.posicionais.push_back(QString::fromStdString(x));
        }
    }
    return o;
}

/// The process's application object, which the layer reads the program's name from.
struct Aplicacao {
    int argc = 1;
    char nome[32] = "vuveruzarav-dados";
    char* argv[2] = {nome, nullptr};
    QCoreApplication app{argc, argv};
};

/// What every subcommand on a database needs: the application object, the console's answers,
/// the settings of the current folder and the password the database opens with.
struct Sessao {
    explicit Sessao(const Opcoes& o) : interacao(o.resposta), amb(interacao, relogio) {
        amb.config = Configuracao::carregar(QDir::currentPath());
        senha = o.senha.value_or(amb.config.senhaSuite());
    }
    Aplicacao aplicacao;
    InteracaoConsole interacao;
    RelogioReal relogio;
    Ambiente amb;
    QString senha;
};

/// The failure on stderr, its passwords masked; the exit code of a failure.
int falha(const Erro& e) {
    informarErro(fSemSenhas(QStringLiteral("Ocorreu o erro %1 - %2").arg(e.numero).arg(e.descricao))
                     .toStdString());
    return 1;
}

/// The layer defined on BANCO for the commands that act on the data: failures come back to the
/// caller instead of the layer's own report, and no local copy is made.
Conclusao definirParaUso(Camada_BaseDados& camada, const QString& banco, const QString& senha) {
    QString local = QDir(QDir::currentPath()).absoluteFilePath(banco);
    return camada.BASE_Definir(
        local, QStringLiteral(";pwd=") + senha,
        {.rotinaQueChamaTemTratamentoErro = true, .copiarSQLParaTemp = false});
}

Erro erroDaConclusao(const Conclusao& d) {
    return d.erro ? d.erro : Erro{erros::kErroGeral, {}};
}

void estado(const char* nome, const QString& valor) {
    std::printf("estado\t%s\t%s\n", nome, valor.toUtf8().constData());
}

int definir(const std::vector<std::string>& argumentos) {
    const Opcoes o = lerOpcoes(argumentos, true);
    if (!o.erro.empty() || o.posicionais.size() != 1) {
        informarErro(o.erro.empty() ? "uso: vuveruzarav-dados definir BANCO [--senha S] "
                                      "[--copiar] [--trocar-senha] [--sim|--nao]"
                                    : o.erro);
        return 2;
    }
    Sessao sessao(o);

    // The application's shared instance, as a suite program keeps it.
    pDefinirCamadaCompartilhada(std::make_unique<Camada_BaseDados>(sessao.amb));
    Camada_BaseDados& camada = *fCamadaCompartilhada();
    QString local = QDir(QDir::currentPath()).absoluteFilePath(o.posicionais.front());
    const Conclusao d =
        camada.BASE_Definir(local, QStringLiteral(";pwd=") + sessao.senha,
                            {.copiarSQLParaTemp = o.copiar, .trocarSenha = o.trocarSenha});
    if (!d.ok()) {
        if (d.erro) falha(d.erro);
        pLiberarCamadaCompartilhada();
        return 1;
    }
    estado("TipoBancoDados", QString::number(camada.TipoBancoDados));
    estado("BancoDados_Local", camada.BancoDados_Local);
    estado("VersaoBase", camada.VersaoBase);
    estado("VersaoCompletaBase", camada.VersaoCompletaBase);
    estado("MinhaUN", QString::number(camada.MinhaUN));
    estado("SQL_Servidor", camada.SQL_Servidor);
    estado("SQL_Base", camada.SQL_Base);
    estado("SQL_User", camada.SQL_User);
    std::fflush(stdout);
    pLiberarCamadaCompartilhada();
    return 0;
}

int vincular(const std::vector<std::string>& argumentos) {
    const Opcoes o = lerOpcoes(argumentos, false);
    if (!o.erro.empty() || o.posicionais.size() != 4) {
        informarErro(o.erro.empty() ? "uso: vuveruzarav-dados vincular BANCO TABELA CONEXAO "
                                      "TABELA_ORIGEM [--senha S]"
                                    : o.erro);
        return 2;
    }
    Aplicacao aplicacao;
    const Configuracao config = Configuracao::carregar(QDir::currentPath());
    const QString senha = o.senha.value_or(config.senhaSuite());
    QString conexao = o.posicionais[2];
    if (conexao == QStringLiteral("-")) conexao = valorOuEntrada("-");
    if (!conexao.startsWith(QStringLiteral("ODBC;"), Qt::CaseInsensitive))
        conexao.prepend(QStringLiteral("ODBC;"));
    const auto falhar = [](const Erro& e) { return falha(e); };
    Erro erro;
    auto banco = motor::abrirArquivo(o.posicionais[0], senha, erro);
    if (!banco) return falhar(erro);
    // The link keeps its password, so that the front-end reaches the server in later runs.
    erro = banco->vincularTabela(
        {o.posicionais[1], conexao, o.posicionais[3], motor::atributos::kSalvarSenha});
    if (erro) {
        if (!banco->errosDoMotor().empty()) {
            const motor::ErroDoMotor& primeiro = banco->errosDoMotor().front();
            erro.descricao +=
                QStringLiteral(" (%1-%2)").arg(primeiro.numero).arg(primeiro.descricao);
        }
        return falhar(erro);
    }
    return 0;
}

/// A value on one line of its own column: backslash, tab and line breaks written as escapes.
void acrescentarCelula(QByteArray& linha, const QVariant& v) {
    if (v.isNull()) return;
    QString t = v.toString();
    if (t.contains(QLatin1Char('\\')) || t.contains(QLatin1Char('\t')) ||
        t.contains(QLatin1Char('\n')) || t.contains(QLatin1Char('\r'))) {
        t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        t.replace(QLatin1Char('\t'), QLatin1String("\\t"));
        t.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        t.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    }
    linha += t.toUtf8();
}

/// consultar and executar: the layer defined on BANCO (the shared instance, as a suite program
/// keeps it), then the statement run with its failures handed back.
int consultarOuExecutar(const std::vector<std::string>& argumentos, bool consultar) {
    const Opcoes o = lerOpcoes(argumentos, false);
    if (!o.erro.empty() || o.posicionais.size() != 2) {
        informarErro(o.erro.empty()
                         ? std::string("uso: vuveruzarav-dados ") +
                               (consultar ? "consultar" : "executar") + " BANCO SQL [--senha S|-]"
                         : o.erro);
        return 2;
    }
    Sessao sessao(o);
    pDefinirCamadaCompartilhada(std::make_unique<Camada_BaseDados>(sessao.amb));
    Camada_BaseDados& camada = *fCamadaCompartilhada();
    const auto falhar = [&](const Erro& e) {
        falha(e);
        pLiberarCamadaCompartilhada();
        return 1;
    };
    const Conclusao d = definirParaUso(camada, o.posicionais[0], sessao.senha);
    if (!d.ok()) return falhar(erroDaConclusao(d));
    QString sql = o.posicionais[1];
    if (consultar) {
        Erro erro;
        auto r = camada.CONSULTA_Carregar(sql, erro);
        if (erro || !r) return falhar(erro);
        const int campos = r->numeroCampos();
        QByteArray linha;
        for (int i = 0; i < campos; ++i) {
            if (i) linha += '\t';
            linha += r->nomeCampo(i).toUtf8();
        }
        linha += '\n';
        std::fwrite(linha.constData(), 1, static_cast<std::size_t>(linha.size()), stdout);
        // Rows are read as they are printed: a read that fails midway ends the command with it.
        while (!r->Eof()) {
            linha.clear();
            for (int i = 0; i < campos; ++i) {
                if (i) linha += '\t';
                acrescentarCelula(linha, r->campo(i));
            }
            linha += '\n';
            std::fwrite(linha.constData(), 1, static_cast<std::size_t>(linha.size()), stdout);
            if (Erro e = r->MoveNext()) return falhar(e);
        }
    } else {
        if (Erro erro = camada.COMANDO_Executar(sql)) return falhar(erro);
        std::printf("afetados\t%d\n", camada.RegistrosAfetados);
    }
    std::fflush(stdout);
    pLiberarCamadaCompartilhada();
    return 0;
}

int consultar(const std::vector<std::string>& a) {
    return consultarOuExecutar(a, true);
}
int executar(const std::vector<std::string>& a) {
    return consultarOuExecutar(a, false);
}

/// existe: one of the layer's Existe_ routines on BANCO; prints 1 or 0.
int existe(const std::vector<std::string>& argumentos) {
    const Opcoes o = lerOpcoes(argumentos, false);
    const std::size_t n = o.posicionais.size();
    const QString rotina = n >= 2 ? o.posicionais[1] : QString();
    const bool tabela = rotina == QLatin1String("Existe_Tabela");
    const bool conhecida = tabela || rotina == QLatin1String("Existe_Campo") ||
                           rotina == QLatin1String("Existe_Indice") ||
                           rotina == QLatin1String("Existe_Indice_PrimarioExclusivo");
    if (!o.erro.empty() || !conhecida || n != (tabela ? 3u : 4u)) {
        informarErro(o.erro.empty() ? "uso: vuveruzarav-dados existe BANCO Existe_Tabela TABELA | "
                                      "Existe_Campo|Existe_Indice|Existe_Indice_PrimarioExclusivo "
                                      "TABELA NOME [--senha S|-]"
                                    : o.erro);
        return 2;
    }
    Sessao sessao(o);
    Camada_BaseDados camada(sessao.amb);
    const Conclusao d = definirParaUso(camada, o.posicionais[0], sessao.senha);
    if (!d.ok()) return falha(erroDaConclusao(d));
    const QString& t = o.posicionais[2];
    bool r = false;
    if (tabela)
        r = camada.Existe_Tabela(t);
    else if (rotina == QLatin1String("Existe_Campo"))
        r = camada.Existe_Campo(t, o.posicionais[3]);
    else if (rotina == QLatin1String("Existe_Indice"))
        r = camada.Existe_Indice(t, o.posicionais[3]);
    else
        r = camada.Existe_Indice_PrimarioExclusivo(t, o.posicionais[3]);
    std::printf("%d\n", r ? 1 : 0);
    camada.BASE_Liberar();
    return 0;
}

/// estrutura: the lines of the queue file queued on BANCO, then ESTRUTURA_Executar; one line per
/// item reached (outcome, operation, table). Exit 1 on a stop.
int estrutura(const std::vector<std::string>& argumentos) {
    const Opcoes o = lerOpcoes(argumentos, false);
    if (!o.erro.empty() || o.posicionais.size() != 2) {
        informarErro(o.erro.empty() ? "uso: vuveruzarav-dados estrutura BANCO FILA [--senha S|-]"
                                    : o.erro);
        return 2;
    }
    QFile fila(QDir(QDir::currentPath()).absoluteFilePath(o.posicionais[1]));
    if (!fila.open(QIODevice::ReadOnly)) {
        informarErro("não foi possível ler a fila: " + o.posicionais[1].toStdString());
        return 2;
    }
    const QStringList linhas = QString::fromUtf8(fila.readAll()).split(QLatin1Char('\n'));
    Sessao sessao(o);
    Camada_BaseDados camada(sessao.amb);
    const auto falhar = [&](const Erro& e) {
        falha(e);
        camada.BASE_Liberar();
        return 1;
    };
    const Conclusao d = definirParaUso(camada, o.posicionais[0], sessao.senha);
    if (!d.ok()) return falhar(erroDaConclusao(d));
    for (QString linha : linhas) {
        if (linha.endsWith(QLatin1Char('\r'))) linha.chop(1);
        if (linha.trimmed().isEmpty()) continue;
        if (Erro e = camada.fEnfileirarLinha(linha)) return falhar(e);
    }
    QStringList situacoes;
    const bool completo = camada.ESTRUTURA_Executar(false, &situacoes);
    for (const QString& l : situacoes) std::printf("%s\n", l.toUtf8().constData());
    if (!completo) return falhar(Erro{camada.ErroNumero, camada.ErroDescricao});
    camada.BASE_Liberar();
    return 0;
}

const Subcomando kSubcomandos[] = {
    {"definir", "BANCO [--senha S|-] [--copiar] [--trocar-senha] [--sim|--nao]", 1, 7, definir},
    {"vincular", "BANCO TABELA CONEXAO|- TABELA_ORIGEM [--senha S|-]", 4, 6, vincular},
    {"consultar", "BANCO SQL [--senha S|-]", 2, 4, consultar},
    {"executar", "BANCO SQL [--senha S|-]", 2, 4, executar},
    {"estrutura", "BANCO FILA [--senha S|-]", 2, 4, estrutura},
    {"existe", "BANCO ROTINA TABELA [NOME] [--senha S|-]", 3, 6, existe},
};

}  // namespace

std::span<const Subcomando> subcomandosCamada() {
    return kSubcomandos;
}

}  // namespace vvz::dados
