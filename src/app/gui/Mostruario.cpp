/*
 * Builds a demo window whose command bars hold the shared format toolbar and an extra bar. The
 * extra bar carries legend samples, a notification button and a theme popup. One slot, executar,
 * handles every bar click. carregar opens the optional database, applies a theme, fills the theme
 * popup and standardizes the form. The theme popup has no entries before carregar runs. Choosing a
 * theme applies it again to the window and bars and stores it for user 0 when a database is open.
 * It then refreshes the label under the text.
 */
#include "Mostruario.h"

#include "MenuTemas.h"
#include "app/TemaUsuario.h"
#include "ui/gui/AplicarTema.h"
#include "ui/gui/Avisos.h"
#include "ui/gui/BarraFormatacao.h"
#include "ui/gui/Padronizar.h"

#include <QLabel>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextImageFormat>
#include <QVBoxLayout>

namespace vvz {

namespace {

/// The sample entries of the legend.
struct EntradaLegenda {
    const char* texto;
    ui::Cor cor;
    ui::OpcoesLegenda estilo;
};
// Each entry becomes one item of the legend popup, its colour passed as the decimal text of the
// ui::Cor value.
const EntradaLegenda kLegenda[] = {
    {"Versão atual", ui::fRGB(0, 128, 0), {.negrito = true}},
    {"Versão anterior", ui::fRGB(192, 0, 0), {.italico = true}},
    {"Sem local cadastrado", ui::fRGB(5, 5, 5), {.sublinhado = true, .separador = true}},
    {"Programa em uso <bloqueado>", ui::fRGB(0, 0, 255), {.negrito = true, .italico = true}},
};

// The picture the image button inserts into the text, drawn at 32x32.
const QString kImagemExemplo = QStringLiteral(":/icone.svg");

}  // namespace

Mostruario::Mostruario(Ambiente& amb, QWidget* pai)
    : QWidget(pai),
      amb_(amb),
      barras_(new ui::CommandBars(this)),
      txtTexto_(new QTextEdit(this)),
      lblTema_(new QLabel(this)) {
    setObjectName(QStringLiteral("frm_Mostruario"));
    setWindowTitle(QStringLiteral("Vuveruzarav - Mostruário"));
    txtTexto_->setObjectName(QStringLiteral("txtTexto"));
    lblTema_->setObjectName(QStringLiteral("lblTema"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(barras_);
    layout->addWidget(txtTexto_, 1);
    layout->addWidget(lblTema_);

    ui::pCriarBarraFormatacao(barras_);
    ui::BarraComandos* extra = barras_->Add(QStringLiteral("Mostruario"));
    // Its buttons show captions only.
    extra->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ui::pCriarMenuLegenda(extra, true);
    for (const EntradaLegenda& e : kLegenda)
        ui::pAdicionarLegenda(extra, QString::fromUtf8(e.texto),
                              QString::number(static_cast<qint64>(e.cor)), e.estilo);
    ui::pAdicionarBotao(extra, kIdMostrarAviso, QStringLiteral("Mostrar aviso"),
                        QStringLiteral("Mostra uma notificação"), {.iniciaGrupo = true});
    // Kept so that carregar can fill the popup and executar can tell a theme button by the bar it
    // sits on.
    menuTemas_ = ui::pAdicionarPopup(extra, kIdMenuTemas, QStringLiteral("Temas"),
                                     QStringLiteral("Escolhe o tema"), {.iniciaGrupo = true});
    // Every control of every bar reports here, the format bar's included.
    connect(barras_, &ui::CommandBars::Execute, this, &Mostruario::executar);

    txtTexto_->setHtml(QStringLiteral(
        "<p>Texto de exemplo: escolha a fonte, o tamanho, o estilo, o alinhamento e a cor "
        "na barra de formatação.</p>"));
    resize(760, 360);
}

bool Mostruario::carregar(const QString& base) {
    if (!base.isEmpty()) {
        // A failed open shows the error text with the base's name and leaves the form without a
        // theme or theme menu.
        if (Erro erro = base_.definir(amb_, base, true)) {
            amb_.interacao.mensagem(
                fTextoErro(erro, std::nullopt,
                           QStringLiteral("Não foi possível abrir a base de dados %1.").arg(base)),
                Icone::erro, Botoes::ok);
            return false;
        }
        // The stored theme of user 0 is looked for only when a base is open.
        ui::pCarregarTemaUsuario(amb_, this);
    }
    // Without a database (or when no stored theme was applied), the start directory's theme.
    if (ui::fJanelaDasBarras() != this) ui::pAplicarTema(amb_, ui::globaisTema().TemaAtual, this);
    // The menu is filled first, then the bars take the theme's colours, and the form is
    // standardized last so the label shows the final theme.
    ui::pMontarMenuTemas(menuTemas_, amb_);
    ui::pCopiarTemaBarra(barras_);
    ui::pPadronizarFormulario(this);
    mostrarTema();
    return true;
}

void Mostruario::executar(ui::ControleBarra* controle) {
    const int id = controle->Id();
    // Character changes only build a format here; the shared merge after the switch applies it.
    // Alignment, image, notice and theme cases return earlier.
    QTextCursor cursor = txtTexto_->textCursor();
    QTextCharFormat formato;
    switch (id) {
        case ui::kIdFonte:
        case ui::kIdTamanhoFonte: {
            const auto* combo = qobject_cast<ui::ComboGaleria*>(controle);
            if (!combo) return;
            if (id == ui::kIdFonte) {
                formato.setFontFamilies({combo->Text()});
            } else {
                bool ok = false;
                const double tamanho = combo->Text().toDouble(&ok);
                // A font size that is not a number or is not positive leaves the text as it is.
                // For example "abc", "0" or "-3" are ignored.
                if (!ok || tamanho <= 0) return;
                formato.setFontPointSize(tamanho);
            }
            break;
        }
        case ui::kIdNegrito:
            // Any weight above Normal counts as bold. So a bold selection turns Normal, and a
            // regular or light one turns Bold.
            formato.setFontWeight(cursor.charFormat().fontWeight() > QFont::Normal ? QFont::Normal
                                                                                   : QFont::Bold);
            break;
        case ui::kIdItalico:
            formato.setFontItalic(!cursor.charFormat().fontItalic());
            break;
        case ui::kIdSublinhado:
            formato.setFontUnderline(!cursor.charFormat().fontUnderline());
            break;
        case ui::kIdTachado:
            formato.setFontStrikeOut(!cursor.charFormat().fontStrikeOut());
            break;
        case ui::kIdAlinharEsquerda:
            // Alignment belongs to the paragraph, not to a character format, so these cases skip
            // the merge.
            txtTexto_->setAlignment(Qt::AlignLeft);
            return;
        case ui::kIdCentralizar:
            txtTexto_->setAlignment(Qt::AlignHCenter);
            return;
        case ui::kIdAlinharDireita:
            txtTexto_->setAlignment(Qt::AlignRight);
            return;
        case ui::kIdCorFonte: {
            const auto* seletor = qobject_cast<ui::SeletorCor*>(controle);
            if (!seletor) return;
            formato.setForeground(ui::fCorQt(seletor->Color()));
            break;
        }
        case ui::kIdImagem: {
            QTextImageFormat imagem;
            imagem.setName(kImagemExemplo);
            imagem.setWidth(32);
            imagem.setHeight(32);
            cursor.insertImage(imagem);
            return;
        }
        case kIdMostrarAviso:
            // Counting first makes the first notice number 1, and each later one gets a new number
            // in its text and in its last argument.
            ++avisos_;
            ui::pMostrarAviso(
                QStringLiteral("Vuveruzarav"),
                QStringLiteral("Aviso número %1: feche-o no X ou no link.").arg(avisos_),
                ui::kIconeInformacaoAviso, QStringLiteral("Fechar este aviso"), avisos_);
            return;
        default:
            // Any other id is a theme only when it has a theme name and the button sits on the
            // theme popup's own bar. Otherwise the click is ignored.
            if (ui::fNomeTema(id).isEmpty() || controle->parent() != menuTemas_->CommandBar())
                return;
            escolherTema(id);
            return;
    }
    // The format goes both into the cursor's selection and into the editor's current format, so
    // text typed next keeps it.
    cursor.mergeCharFormat(formato);
    txtTexto_->mergeCurrentCharFormat(formato);
}

void Mostruario::escolherTema(std::int32_t tema) {
    // A reference to the shared theme value, so windows that read TemaAtual later get this choice.
    std::int32_t& atual = ui::globaisTema().TemaAtual;
    atual = tema;
    ui::pAplicarTema(amb_, atual, this);
    ui::pCopiarTemaBarra(barras_);
    ui::pPadronizarFormulario(this);
    // Stored only when a base is open. A failed write only warns, and the theme stays applied to
    // the window.
    if (!base_.arquivo().isEmpty())
        if (Erro erro = ui::pGravarTemaUsuario(0, atual))
            amb_.interacao.mensagem(erro.descricao, Icone::aviso, Botoes::ok);
    mostrarTema();
}

void Mostruario::mostrarTema() {
    const std::int32_t tema = ui::globaisTema().TemaAtual;
    // For theme 2 the label starts "Tema: " followed by its name and " (2)", then says whether the
    // choice is stored.
    QString texto = QStringLiteral("Tema: %1 (%2)").arg(ui::fNomeTema(tema)).arg(tema);
    texto +=
        base_.arquivo().isEmpty()
            ? QStringLiteral(" - sem base de dados: o tema escolhido não é gravado")
            : QStringLiteral(" - a escolha é gravada para o usuário 0 em %1").arg(base_.arquivo());
    lblTema_->setText(texto);
}

}  // namespace vvz
