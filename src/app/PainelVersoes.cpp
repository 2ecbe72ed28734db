#include "PainelVersoes.h"

#include "Aplicacao.h"
#include "Programas.h"
#include "net/LerASP.h"
#include "update/Utilitarios.h"

namespace vvz {

namespace {

/// The program and version code of a package name, when it is one: "MAG1", "TRM1" and "BLC1"
/// carry six digits from the fourth character, "OF11" seven from the third.
bool pacote(const QString& nome, int& programa, QString& codigo) {
    const QString n = nome.toUpper();
    const std::pair<const char*, int> inicios[] = {{"MAG1", 0}, {"TRM1", 1}, {"BLC1", 2}};
    for (const auto& [inicio, numero] : inicios) {
        if (n.startsWith(QLatin1String(inicio))) {
            programa = numero;
            codigo = n.mid(3, 6);
            return true;
        }
    }
    if (n.startsWith(QStringLiteral("OF11"))) {
        programa = 3;
        codigo = n.mid(2, 7);
        return true;
    }
    return false;
}

}  // namespace

void pBuscarVersoesSite(Aplicacao& app) {
    Estado& e = app.estado();
    const QString frase = QStringLiteral("Não foi possível buscar as versões atuais no site!");
    LerASP asp(app.ambiente());
    QString arquivo = QStringLiteral("Talvo9ws.asp");
    QString parametros = QStringLiteral("VERSAOTALVO11");
    QString mensagem = frase;
    bool decifrar = true, generico = false, silencioso = false;
    if (!asp.fLerASP(arquivo, parametros, decifrar, mensagem, generico, silencioso)) {
        e.SiteInacessivel = true;
        return;
    }
    const QStringList campos = asp.Resposta.split(QLatin1Char(';'));
    const QString digitos = fSoNumeros(campos.value(0));
    e.VersaoSite = (!digitos.isEmpty() && digitos.at(0) > QLatin1Char('2'))
                       ? digitos.left(3) + digitos.right(2)
                       : digitos.left(4) + digitos.right(2);
    if (campos.size() < 2) {
        e.SiteInacessivel = true;
        app.ambiente().interacao.mensagem(
            fTextoErro({9, QStringLiteral("Subscrito fora do intervalo")}, 0, frase), Icone::aviso,
            Botoes::ok);
        return;
    }
    e.VersaoSiteOF = fSoNumeros(campos.at(1));
}

void pCarregarVersoes(Aplicacao& app) {
    Ambiente& amb = app.ambiente();
    Estado& e = amb.estado;
    ModeloArvore& arvore = app.tvVersoes();
    amb.interacao.ponteiroOcupado(true);
    Q_EMIT arvore.visibilidadePedida(false);
    e.VersaoBaixada.clear();
    e.VersaoBaixadaOF.clear();
    arvore.limpar();
    auto terminar = [&] {
        Q_EMIT arvore.visibilidadePedida(true);
        amb.interacao.ponteiroOcupado(false);
    };
    auto adicionar = [&](const QString& pai, const QString& chave, const QString& texto,
                         int imagem) {
        if (arvore.adicionar(pai, chave, texto, imagem)) return true;
        terminar();
        amb.interacao.mensagem(
            fTextoErro({35602, QStringLiteral("A chave não é única na coleção")}), Icone::aviso,
            Botoes::ok);
        return false;
    };

    const bool linhaPrincipal =
        e.ProgramaComLocal[0] || e.ProgramaComLocal[1] || e.ProgramaComLocal[2];
    if (linhaPrincipal &&
        !adicionar({}, QStringLiteral("PSITEMAG"),
                   QStringLiteral("Site, Talvo ") + fFormatarVersao(e.VersaoSite), 7))
        return;
    const QString noSiteOF = QStringLiteral("Site, Talvo OF ") + fFormatarVersao(e.VersaoSiteOF);
    bool siteOFAdicionado = false;

    const QStringList arquivos = fListarArquivos(e.PastaVersoes, QStringLiteral("*.EXE"));
    // First pass: the newest downloaded version of each line, compared as texts.
    for (const QString& nome : arquivos) {
        int programa = 0;
        QString codigo;
        if (!pacote(nome, programa, codigo)) continue;
        if (programa == 3) {
            if (codigo > e.VersaoBaixadaOF) e.VersaoBaixadaOF = codigo;
        } else if (fFormatarVersao(codigo) > fFormatarVersao(e.VersaoBaixada)) {
            e.VersaoBaixada = codigo;
        }
    }
    // Second pass: only the packages of those versions, of programs that have a location.
    for (const QString& nome : arquivos) {
        int programa = 0;
        QString codigo;
        if (!pacote(nome, programa, codigo)) continue;
        if (codigo != e.VersaoBaixada && codigo != e.VersaoBaixadaOF) continue;
        if (!e.ProgramaComLocal[static_cast<std::size_t>(programa)]) continue;
        const QString grupo = QStringLiteral("P") + codigo;
        if (!arvore.no(grupo)) {
            if (programa == 3 && !siteOFAdicionado) {
                if (!adicionar({}, QStringLiteral("PSITEOF"), noSiteOF, 7)) return;
                siteOFAdicionado = true;
            }
            const QString texto =
                QStringLiteral("Baixado, ") +
                (programa == 3 ? QStringLiteral("Talvo OF ") : QStringLiteral("Talvo ")) +
                fFormatarVersao(codigo);
            if (!adicionar({}, grupo, texto, 5)) return;
        }
        if (!adicionar(grupo, e.PastaVersoes + nome,
                       programas()[static_cast<std::size_t>(programa)].nome, programa + 1))
            return;
    }
    if (e.ProgramaComLocal[3] && !siteOFAdicionado &&
        !adicionar({}, QStringLiteral("PSITEOF"), noSiteOF, 7))
        return;

    pExpandirGrupos(arvore);
    terminar();
}

}  // namespace vvz
