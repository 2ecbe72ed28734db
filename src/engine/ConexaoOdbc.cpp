// ODBC connect strings: the one reader of their items, and the check that decides whether one
// may reach the driver manager. The driver manager loads whatever library a DRIVER value names
// when it is not a registered name, and reads the items its own way; so the check judges the
// items this reader finds and the driver manager is given those items written plainly, never
// the text as stored.

#include "Odbc.h"

#include <QSet>

namespace vvz::motor {

namespace {

bool separador(QChar c) {
    return c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool branco(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool chaveIgual(const QString& chave, const char* nome) {
    return chave.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0;
}

/// A value written so that the driver manager and the driver read it back unchanged: braced
/// (closing braces doubled) only when it holds what would end or trim it otherwise.
QString escrito(const QString& valor) {
    const bool precisa = valor.startsWith(QLatin1Char('{')) || valor != valor.trimmed() ||
                         valor.contains(QLatin1Char(';')) || valor.contains(QLatin1Char('\r')) ||
                         valor.contains(QLatin1Char('\n'));
    if (!precisa) return valor;
    QString s = valor;
    s.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + s + QLatin1Char('}');
}

bool registrado(const QStringList& nomes, const QString& nome) {
    return nomes.contains(nome, Qt::CaseInsensitive);
}

bool temSeparadorDeCaminho(const QString& valor) {
    return valor.contains(QLatin1Char('/')) || valor.contains(QLatin1Char('\\'));
}

ErroDoMotor recusa(const QString& mensagem, const char* estado) {
    return ErroDoMotor{servidor::kConexaoFalhou,
                       QStringLiteral("A conexão ODBC foi recusada: ") + mensagem,
                       QString::fromLatin1(estado), 0};
}

const QString kSoRegistrados =
    QStringLiteral("; só drivers e fontes de dados registrados no gerenciador ODBC são aceitos.");

}  // namespace

std::vector<ParConexao> paresDaConexao(const QString& conexao) {
    std::vector<ParConexao> pares;
    const qsizetype n = conexao.size();
    qsizetype i = 0;
    while (i < n) {
        ParConexao par;
        par.inicio = i;
        while (i < n && conexao[i] != QLatin1Char('=') && !separador(conexao[i])) ++i;
        par.chave = conexao.mid(par.inicio, i - par.inicio).trimmed();
        if (i < n && conexao[i] == QLatin1Char('=')) {
            ++i;
            while (i < n && branco(conexao[i])) ++i;
            par.inicioValor = i;
            if (i < n && conexao[i] == QLatin1Char('{')) {
                // A braced value runs to the lone closing brace; "}}" stands for one.
                par.entreChaves = true;
                ++i;
                while (i < n) {
                    if (conexao[i] == QLatin1Char('}')) {
                        if (i + 1 < n && conexao[i + 1] == QLatin1Char('}')) {
                            par.valor += QLatin1Char('}');
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    par.valor += conexao[i++];
                }
                for (; i < n && !separador(conexao[i]); ++i)
                    if (!conexao[i].isSpace()) par.sobraDepoisDasChaves = true;
            } else {
                while (i < n && !separador(conexao[i])) ++i;
                par.valor = conexao.mid(par.inicioValor, i - par.inicioValor).trimmed();
            }
        }
        par.fim = i;
        par.texto = conexao.mid(par.inicio, par.fim - par.inicio);
        if (i < n) ++i;  // the separator
        if (!par.texto.trimmed().isEmpty()) pares.push_back(std::move(par));
    }
    return pares;
}

QString conexaoSemSenha(const QString& conexao) {
    QStringList partes;
    for (const ParConexao& par : paresDaConexao(conexao))
        if (!chaveIgual(par.chave, "PWD") && !chaveIgual(par.chave, "PASSWORD"))
            partes << par.texto;
    return partes.join(QLatin1Char(';'));
}

std::optional<ErroDoMotor> recusaDaConexao(const QString& conexao, const RegistroOdbc& registro,
                                           QString* canonica) {
    QString texto = conexao.trimmed();
    QSet<QString> vistas;
    QStringList itens;
    for (const ParConexao& par : paresDaConexao(texto)) {
        if (!par.temValor() || par.chave.isEmpty()) continue;
        const QString& chave = par.chave;
        if (par.sobraDepoisDasChaves)
            return recusa(QStringLiteral("há texto depois do valor entre chaves de %1.").arg(chave),
                          "08001");
        // The driver manager keeps the last of a repeated key, the layer would read the first.
        const QString maiuscula = chave.toUpper();
        if (vistas.contains(maiuscula))
            return recusa(QStringLiteral("a chave %1 aparece mais de uma vez.").arg(chave),
                          "08001");
        vistas.insert(maiuscula);
        // A file data source or a saved one, and the driver manager's attribute lists, would
        // make it read or write files (or set a trace or translation library) that no one
        // registered.
        for (const char* proibida :
             {"FILEDSN", "SAVEFILE", "DMENVATTR", "DMCONNATTR", "DMSTMTATTR"})
            if (chaveIgual(chave, proibida))
                return recusa(QStringLiteral("a chave %1 não é aceita").arg(chave) + kSoRegistrados,
                              "08001");
        const bool driver = chaveIgual(chave, "DRIVER");
        if (driver || chaveIgual(chave, "DSN")) {
            if (temSeparadorDeCaminho(par.valor))
                return recusa(QStringLiteral("%1 nomeia um arquivo (%2)").arg(chave, par.valor) +
                                  kSoRegistrados,
                              "08001");
            if (driver && !registrado(registro.drivers, par.valor))
                return recusa(QStringLiteral("o driver \"%1\" (%2) não está registrado no "
                                             "gerenciador ODBC.")
                                  .arg(par.valor, chave),
                              "IM002");
            if (!driver && !registrado(registro.fontes, par.valor))
                return recusa(QStringLiteral("a fonte de dados \"%1\" (%2) não está registrada no "
                                             "gerenciador ODBC.")
                                  .arg(par.valor, chave),
                              "IM002");
        }
        itens << chave + QLatin1Char('=') + escrito(par.valor);
    }
    if (canonica) *canonica = itens.join(QLatin1Char(';'));
    return std::nullopt;
}

Erro conferirConexao(const QString& conexao) {
    const std::optional<ErroDoMotor> r = recusaDaConexao(conexao, registroOdbc());
    if (!r) return {};
    return Erro{r->numero, r->descricao};
}

}  // namespace vvz::motor
