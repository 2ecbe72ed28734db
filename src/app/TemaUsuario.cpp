/*
 * Reads and writes each user's stored theme in Tabela_Fun through the shared data-access layer,
 * and lists the themes the menu offers. codigoNumerico turns the user code into a whole number
 * before it is joined into SQL, and temaDoCampo turns the stored field into a theme number, with 0
 * meaning none stored. pCarregarTemaUsuario reads the current user's theme and applies it through
 * a callback that may substitute another theme; when it does, a warning is shown. fTemasDoMenu
 * decides which groups of themes to offer by which resource files exist.
 */
#include "TemaUsuario.h"

#include "base/Disco.h"
#include "data/Camada_BaseDados.h"

#include <QRegularExpression>

namespace vvz::ui {

namespace {

constexpr qint16 kTempoLimite = 270;

/// The user code as a whole number; none for anything else, which then never reaches SQL.
std::optional<std::int32_t> codigoNumerico(const QString& vCodigo) {
    // Accepts an optional sign followed by 1 to 10 digits, so input such as "12a" or "1 2" yields
    // no code and no query is made.
    static const QRegularExpression inteiro(QStringLiteral("^[+-]?[0-9]{1,10}$"));
    // A blank code stands for user 0.
    const QString t = vCodigo.trimmed().isEmpty() ? QStringLiteral("0") : vCodigo.trimmed();
    if (!inteiro.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const std::int32_t n = t.toInt(&ok);
    // Ten digits can still overflow: for example, "9999999999" passes the pattern but toInt fails,
    // so no code results.
    if (!ok) return std::nullopt;
    return n;
}

/// The stored value: a whole number that fits, else none stored.
std::int32_t temaDoCampo(const QVariant& v) {
    // A null or blank field, text that is not a number, or a number outside the int32 range all
    // read as 0, meaning none stored.
    if (v.isNull() || v.toString().trimmed().isEmpty()) return 0;
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < INT32_MIN || n > INT32_MAX) return 0;
    return static_cast<std::int32_t>(n);
}

}  // namespace

std::int32_t fLerTemaUsuario(const QString& vCodigo, bool vUsarPadrao) {
    std::int32_t tema = 0;
    Camada_BaseDados* camada = fCamadaCompartilhada();
    const std::optional<std::int32_t> codigo = codigoNumerico(vCodigo);
    // Without a shared layer, or with a code that is not numeric, no query runs and the theme
    // stays 0.
    if (camada && codigo) {
        Erro erro;
        const auto rs = camada->CONSULTA_Carregar(
            QStringLiteral("SELECT TemaTalvo FROM Tabela_Fun WHERE Codigo = ") +
                QString::number(*codigo),
            erro, false, true, kTempoLimite);
        // A read that failed tells nothing about the user's choice: none stored.
        if (!erro && rs && !rs->Eof()) tema = temaDoCampo(rs->campo(0));
    }
    // The default theme is returned only when asked for. Otherwise 0 tells the caller that nothing
    // is stored.
    if (tema == 0 && vUsarPadrao) return kTemaBranco2013;
    return tema;
}

Erro pGravarTemaUsuario(std::int32_t vCodigo, std::int32_t vTema) {
    Camada_BaseDados* camada = fCamadaCompartilhada();
    if (!camada || !camada->BancoDados)
        return Erro{erros::kErroGeral,
                    QStringLiteral("O tema não foi gravado: não há base de dados definida.")};
    QString sql = QStringLiteral("UPDATE Tabela_Fun SET TemaTalvo = ") + QString::number(vTema) +
                  QStringLiteral(" WHERE Codigo = ") + QString::number(vCodigo);
    if (Erro erro = camada->COMANDO_Executar(sql, {.timeOut = kTempoLimite}))
        return Erro{erro.numero, QStringLiteral("O tema não foi gravado: ") + erro.descricao};
    // The command ran, but no row matched the code, so the error says that no user has it.
    if (camada->RegistrosAfetados == 0)
        return Erro{
            erros::kSemRegistroAtual,
            QStringLiteral("O tema não foi gravado: não há usuário com o código %1.").arg(vCodigo)};
    return {};
}

QString fAvisoTemaNaoCarregado(std::int32_t vPedido, bool vPadrao, std::int32_t vCarregado) {
    return QStringLiteral("Não foi possível carregar o tema ") +
           (vPadrao ? QStringLiteral("PADRÃO") : QStringLiteral("CONFIGURADO")) +
           QStringLiteral(" [") + fNomeTema(vPedido) +
           QStringLiteral("], não foi encontrado o aquivo ") + fArquivoTema(vPedido) +
           QStringLiteral(" na pasta DLLs, foi carregado o tema [") + fNomeTema(vCarregado) +
           QStringLiteral("] que estava disponível.");
}

void pCarregarTemaUsuario(Ambiente& amb, const std::function<void(std::int32_t&)>& vAplicarTema) {
    GlobaisTema& g = globaisTema();
    // The read is made without the default, so that padrao can record that nothing was stored, and
    // the warning can say so.
    std::int32_t a = fLerTemaUsuario(QString::number(g.CodigoUsuarioAtual), false);
    const bool padrao = a == 0;
    if (padrao) a = kTemaBranco2013;
    // Nothing is done when the theme is already current, or when the stored value is negative.
    if (a == g.TemaAtual || a <= 0) return;
    g.TemaAtual = a;
    // TemaAtual is passed by reference, and the callback may replace it with the theme it actually
    // loaded.
    vAplicarTema(g.TemaAtual);
    // A changed value means a fallback happened. The warning names both the requested theme and
    // the loaded one.
    if (g.TemaAtual != a)
        amb.interacao.mensagem(fAvisoTemaNaoCarregado(a, padrao, g.TemaAtual), Icone::aviso,
                               Botoes::ok);
}

std::vector<std::int32_t> fTemasDoMenu(Ambiente& amb) {
    // One resource file per generation: the file of its first theme.
    static const std::vector<std::int32_t> geracoes[] = {
        {2899},
        {2897, 2896, 2895},
        {2892, 2891, 2890, 2893},
    };
    // 2903 is always offered first, whichever files exist.
    std::vector<std::int32_t> temas{2903};
    // A generation's themes are all added together, and only when the file of its first theme
    // exists.
    for (const std::vector<std::int32_t>& g : geracoes)
        if (fExisteArquivo(amb, fCaminhoArquivoTema(amb, fArquivoTema(g.front()))))
            temas.insert(temas.end(), g.begin(), g.end());
    return temas;
}

}  // namespace vvz::ui
