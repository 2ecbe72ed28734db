/*
 * Builds the text-format toolbar and its self-drawing controls on top of the record toolbar's
 * command-bar kit. pCriarBarraFormatacao prepares the component through pCriarBarraCadastro, takes
 * the last bar (the toolbar that call adds) and turns each kControlesFormatacao entry into a
 * gallery combo, a button or a popup holding the colour grid. Each custom control builds its
 * widget in createWidget and calls trigger once the operator chooses. The legend routines find the
 * popup of id kIdLegenda and append markup labels to its bar, so that popup must exist first.
 * pLiberarMenu and pAjustarMenuContexto walk a bar's controls by 1-based position and by id.
 */
#include "BarraFormatacao.h"

#include "AplicarTema.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVariant>

namespace vvz::ui {

namespace {

// Object names given to the gallery's drop-down list and to the colour popup's bar, which also
// takes the second as its window title.
const QString kNomePopupGaleria = QStringLiteral("Combo Popup");
const QString kNomePopupCor = QStringLiteral("Color Popup");
/// The colour selector's grid: colours per row, side of a cell.
constexpr int kCoresPorLinha = 8;
// With 8 cells of 16 pixels per row, the 40 colours of cores() fill five rows.
constexpr int kLadoCor = 16;

// The format table's captions and tooltips are char strings; reading them as UTF-8 keeps accented
// letters intact.
QString utf8(const char* t) {
    return QString::fromUtf8(t);
}

}  // namespace

// ---- ComboGaleria ----------------------------------------------------------------------------

ComboGaleria::ComboGaleria(int id, const QString& caption, const ComboFormatacao& combo,
                           Galeria galeria, QObject* pai)
    : ControleBarra(TipoControle::combo, id, caption, pai),
      texto_(QString::fromUtf8(combo.textoInicial)),
      parametro_(QString::fromLatin1(combo.parametro)),
      largura_(combo.largura),
      galeria_(std::move(galeria)) {}

// changed is emitted only when the text really differs, so the widget handler connected in
// createWidget does not run for a repeated value.
void ComboGaleria::setText(const QString& texto) {
    if (texto_ == texto) return;
    texto_ = texto;
    Q_EMIT changed();
}

// Returning no widget inside a menu makes QWidgetAction show a plain menu item there; only
// toolbars get the combo box.
QWidget* ComboGaleria::createWidget(QWidget* pai) {
    if (qobject_cast<QMenu*>(pai)) return nullptr;
    auto* caixa = new QComboBox(pai);
    caixa->setObjectName(objectName());
    // Editable so a font or size outside the list can be typed; NoInsert keeps typed text out of
    // the model, so the gallery stays as it was built.
    caixa->setEditable(true);
    caixa->setInsertPolicy(QComboBox::NoInsert);
    caixa->setFixedWidth(largura_);
    caixa->setToolTip(toolTip());
    caixa->setFocusPolicy(Qt::ClickFocus);
    auto* modelo = new QStandardItemModel(caixa);
    for (const Galeria::Item& i : galeria_.itens) {
        auto* item = new QStandardItem(i.caption);
        item->setData(i.id, Qt::UserRole);
        item->setSizeHint(QSize(galeria_.largura, galeria_.alturaLinha));
        if (i.rotulo) {
            // A heading: drawn in bold, never chosen.
            item->setFlags(Qt::ItemIsEnabled);
            QFont negrito = item->font();
            negrito.setBold(true);
            item->setFont(negrito);
        }
        modelo->appendRow(item);
    }
    caixa->setModel(modelo);
    auto* lista = new QListView(caixa);
    lista->setObjectName(kNomePopupGaleria);
    lista->setUniformItemSizes(true);
    lista->setMinimumWidth(galeria_.largura);
    caixa->setView(lista);
    // Visible rows are the gallery height divided by the line height, truncated: a height of 310
    // with lines of 20 gives 15 rows.
    caixa->setMaxVisibleItems(galeria_.altura / galeria_.alturaLinha);
    // No current item, so the box shows texto_ rather than the first gallery entry.
    caixa->setCurrentIndex(-1);
    caixa->setEditText(texto_);

    // activated fires for any row, headings included; a heading puts the previous text back and
    // executes nothing.
    connect(caixa, &QComboBox::activated, this, [this, caixa](int indice) {
        const QModelIndex i = caixa->model()->index(indice, 0);
        if (!(i.flags() & Qt::ItemIsSelectable)) {
            caixa->setEditText(texto_);
            return;
        }
        // The caption, not the id: installed fonts repeat the ids of the usual ones.
        setText(i.data().toString());
        // Rewritten even when setText found the same text and emitted nothing; trigger then
        // executes the control again for a repeated choice.
        caixa->setEditText(texto_);
        trigger();
    });
    // Enter commits whatever was typed, trimmed of spaces, whether or not it matches a gallery
    // item.
    connect(caixa->lineEdit(), &QLineEdit::returnPressed, this, [this, caixa] {
        setText(caixa->currentText().trimmed());
        trigger();
    });
    // changed also fires for setEnabled and similar calls; every box made for this action follows
    // texto_ and the enabled state, and the comparison skips rewriting text that already matches.
    connect(this, &QAction::changed, caixa, [this, caixa] {
        if (caixa->currentText() != texto_) caixa->setEditText(texto_);
        caixa->setEnabled(isEnabled());
    });
    return caixa;
}

// ---- SeletorCor ------------------------------------------------------------------------------

SeletorCor::SeletorCor(int id, QObject* pai)
    : ControleBarra(TipoControle::personalizado, id, {}, pai) {
    // The id in the name tells selectors apart; the grid widget takes the same name.
    setObjectName(QStringLiteral("SeletorCor_%1").arg(id));
}

const std::vector<Cor>& SeletorCor::cores() {
    // Built once on first call and shared by every selector, in the reading order of the grid.
    static const std::vector<Cor> c{
        fRGB(0, 0, 0),       fRGB(153, 51, 0),    fRGB(51, 51, 0),     fRGB(0, 51, 0),
        fRGB(0, 51, 102),    fRGB(0, 0, 128),     fRGB(51, 51, 153),   fRGB(51, 51, 51),
        fRGB(128, 0, 0),     fRGB(255, 102, 0),   fRGB(128, 128, 0),   fRGB(0, 128, 0),
        fRGB(0, 128, 128),   fRGB(0, 0, 255),     fRGB(102, 102, 153), fRGB(128, 128, 128),
        fRGB(255, 0, 0),     fRGB(255, 153, 0),   fRGB(153, 204, 0),   fRGB(51, 153, 102),
        fRGB(51, 204, 204),  fRGB(51, 102, 255),  fRGB(128, 0, 128),   fRGB(153, 153, 153),
        fRGB(255, 0, 255),   fRGB(255, 204, 0),   fRGB(255, 255, 0),   fRGB(0, 255, 0),
        fRGB(0, 255, 255),   fRGB(0, 204, 255),   fRGB(153, 51, 102),  fRGB(192, 192, 192),
        fRGB(255, 153, 204), fRGB(255, 204, 153), fRGB(255, 255, 153), fRGB(204, 255, 204),
        fRGB(204, 255, 255), fRGB(153, 204, 255), fRGB(204, 153, 255), fRGB(255, 255, 255),
    };
    return c;
}

QWidget* SeletorCor::createWidget(QWidget* pai) {
    auto* grade = new QWidget(pai);
    grade->setObjectName(objectName());
    auto* layout = new QGridLayout(grade);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    const std::vector<Cor>& lista = cores();
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const Cor cor = lista[i];
        auto* botao = new QToolButton(grade);
        botao->setObjectName(QStringLiteral("cor_") + fTextoCor(cor));
        botao->setFixedSize(kLadoCor, kLadoCor);
        botao->setAutoRaise(false);
        botao->setToolTip(QLatin1Char('#') + fTextoCor(cor));
        botao->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid "
                                            "#8c8c8c; } QToolButton:hover { border-color: "
                                            "#000080; }")
                                 .arg(fCorQt(cor).name()));
        // Row is index / 8 and column index % 8: the eleventh colour (index 10) sits in row 1,
        // column 2.
        layout->addWidget(botao, static_cast<int>(i) / kCoresPorLinha,
                          static_cast<int>(i) % kCoresPorLinha);
        // Each button captures its own colour by value; cor_ is set before trigger so a handler
        // reading Color sees the new choice, and pai is a QMenu only when the grid sits in the
        // popup's menu.
        connect(botao, &QToolButton::clicked, this, [this, cor, pai] {
            cor_ = cor;
            // The popup closes once the colour is chosen, as a menu item would close it.
            if (auto* menu = qobject_cast<QMenu*>(pai)) menu->close();
            trigger();
        });
    }
    return grade;
}

// ---- RotuloMarcacao --------------------------------------------------------------------------

RotuloMarcacao::RotuloMarcacao(const QString& marcacao, QObject* pai)
    : ControleBarra(TipoControle::personalizado, 0, marcacao, pai) {
    setObjectName(QStringLiteral("RotuloMarcacao"));
}

// Alpha is forced to 255, so a "#AARRGGBB" with a transparent alpha still draws opaque; no colour
// or an unreadable one gives an invalid QColor, which callers test with isValid.
QColor fCorQtMarcacao(const QString& vCor) {
    const std::optional<QString> cor = fCorDaMarcacao(vCor);
    if (!cor) return {};
    QColor c = QColor::fromString(*cor);
    if (c.isValid()) c.setAlpha(255);
    return c;
}

QWidget* RotuloMarcacao::createWidget(QWidget* pai) {
    // The control's text is the markup; the widget is built from its parsed fields.
    const std::optional<Marcacao> m = fLerMarcacao(text());
    if (!m) {
        // Not a markup this label reads: its characters, as they are.
        auto* simples = new QLabel(pai);
        simples->setTextFormat(Qt::PlainText);
        simples->setText(text());
        simples->setObjectName(objectName());
        return simples;
    }
    // Both margin sets are in setContentsMargins order (left, top, right, bottom) and add up per
    // side: a border of 2 and a text margin of 3 give 5 pixels.
    const auto& b = m->margemBorda;
    const auto& t = m->margemTexto;
    QWidget* w = nullptr;
    if (m->temTexto) {
        // Escaping comes first so the entry's characters show literally; the wrapping order leaves
        // bold outermost: <b><i><u>text</u></i></b>.
        QString html = m->texto.toHtmlEscaped();
        if (m->sublinhado) html = QStringLiteral("<u>") + html + QStringLiteral("</u>");
        if (m->italico) html = QStringLiteral("<i>") + html + QStringLiteral("</i>");
        if (m->negrito) html = QStringLiteral("<b>") + html + QStringLiteral("</b>");
        QString estilo;
        if (!m->fonte.isEmpty())
            estilo += QStringLiteral("font-family:'%1';").arg(m->fonte.toHtmlEscaped());
        if (const QColor frente = fCorQtMarcacao(m->frente); frente.isValid())
            estilo += QStringLiteral("color:%1;").arg(frente.name());
        auto* rotulo = new QLabel(pai);
        rotulo->setTextFormat(Qt::RichText);
        rotulo->setText(QStringLiteral("<span style=\"%1\">%2</span>").arg(estilo, html));
        rotulo->setContentsMargins(b[0] + t[0], b[1] + t[1], b[2] + t[2], b[3] + t[3]);
        w = rotulo;
    } else {
        // Without text only the left and right border margins apply; its height comes from altura
        // below.
        w = new QWidget(pai);
        w->setContentsMargins(b[0], 0, b[2], 0);
    }
    // A negative altura leaves the height to the layout.
    if (m->altura >= 0) w->setFixedHeight(m->altura);
    if (const QColor fundo = fCorQtMarcacao(m->fundo); fundo.isValid()) {
        // Without auto-fill the Window colour set in the palette would not be painted.
        w->setAutoFillBackground(true);
        QPalette p = w->palette();
        p.setColor(QPalette::Window, fundo);
        w->setPalette(p);
    }
    w->setObjectName(objectName());
    return w;
}

// ---- The format toolbar ----------------------------------------------------------------------

void pCriarBarraFormatacao(CommandBars* vBarras) {
    if (!vBarras) return;
    pCriarBarraCadastro(vBarras, false);
    // Bars are numbered from 1, so Item(Count()) is the last one: the "Standard" toolbar that
    // pCriarBarraCadastro has just added.
    BarraComandos* barra = vBarras->Item(vBarras->Count());
    std::vector<QString> instaladas;
    // The installed families are read once and handed to the font gallery.
    for (const QString& f : QFontDatabase::families()) instaladas.push_back(f);
    for (const ControleFormatacao& c : kControlesFormatacao) {
        const QString caption = utf8(c.caption);
        const QString dica = utf8(c.dica);
        switch (c.tipo) {
            case TipoFormatacao::combo: {
                // Only the font id gets the font gallery; every other combo entry is built as the
                // size gallery.
                const bool fonte = c.id == kIdFonte;
                auto* combo = new ComboGaleria(
                    c.id, caption, fonte ? kComboFonte : kComboTamanho,
                    fonte ? fGaleriaFontes(instaladas) : fGaleriaTamanhos(), barra);
                combo->setToolTip(dica);
                barra->adicionar(combo, c.iniciaGrupo);
                break;
            }
            case TipoFormatacao::botao:
                pAdicionarBotao(barra, c.id, caption, dica, {.iniciaGrupo = c.iniciaGrupo});
                break;
            case TipoFormatacao::cor: {
                ControleBarra* popup =
                    pAdicionarPopup(barra, c.id, caption, dica, {.iniciaGrupo = c.iniciaGrupo});
                // The selector carries the popup's id, so a chosen colour is executed under that
                // same id.
                BarraComandos* bar = popup->CommandBar();
                bar->setObjectName(kNomePopupCor);
                bar->setWindowTitle(kNomePopupCor);
                bar->adicionar(new SeletorCor(c.id, bar), false);
                break;
            }
        }
    }
}

ControleBarra* pCriarMenuLegenda(BarraComandos* vBarra, bool vHabilitado) {
    // Only the enabled flag is passed; pAdicionarPopupLegenda itself begins the group.
    return pAdicionarPopupLegenda(vBarra, {.habilitado = vHabilitado});
}

void pAdicionarLegenda(BarraComandos* vBarra, const QString& vTexto, const QString& vCor,
                       bool vNegrito, bool vItalico, bool vSublinhado, bool vSeparador,
                       const QString& vFundo) {
    pAdicionarLegenda(vBarra, vTexto, vCor,
                      {.negrito = vNegrito,
                       .italico = vItalico,
                       .sublinhado = vSublinhado,
                       .separador = vSeparador,
                       .fundo = vFundo});
}

void pAdicionarLegenda(BarraComandos* vBarra, const QString& vTexto, const QString& vCor,
                       const OpcoesLegenda& vOpcoes) {
    // Without a bar or a legend popup on it the call does nothing, so pCriarMenuLegenda has to run
    // first.
    ControleBarra* legenda = vBarra ? vBarra->FindControl(kIdLegenda) : nullptr;
    if (!legenda || !legenda->CommandBar()) return;
    BarraComandos* bar = legenda->CommandBar();
    if (vOpcoes.separador) {
        // A separator is two markup labels placed before the entry.
        bar->adicionar(new RotuloMarcacao(kSeparadorLegenda1, bar), false);
        bar->adicionar(new RotuloMarcacao(kSeparadorLegenda2, bar), false);
    }
    // A colour that is not a number is written as black, the legend's text colour.
    const QString rgb = fTextoCor(fCorDeTextoDecimal(vCor).value_or(0));
    OpcoesLegenda estilo = vOpcoes;
    // An empty background falls back to kFundoLegendaPadrao; the caller's options are copied, not
    // changed.
    if (estilo.fundo.isEmpty()) estilo.fundo = kFundoLegendaPadrao;
    bar->adicionar(new RotuloMarcacao(fMarcacaoLegenda(vTexto, rgb, estilo), bar), false);
}

// ---- Switching a main toolbar's items --------------------------------------------------------

void pLiberarMenu(BarraComandos* vBarra, bool vHabilitado) {
    // A null bar is ignored.
    if (!vBarra) return;
    const auto& controles = vBarra->Controls();
    const int total = static_cast<int>(controles.size());
    // fLiberadoPorPosicao gets the 1-based position and the total, so which controls take the
    // availability depends on where they stand as well as on their id.
    for (int i = 0; i < total; ++i)
        if (fLiberadoPorPosicao(i + 1, total, controles[static_cast<std::size_t>(i)]->Id()))
            controles[static_cast<std::size_t>(i)]->setEnabled(vHabilitado);
    // The first control is unchecked whatever vHabilitado is; the always-available ids are enabled
    // last so the loop cannot leave them disabled.
    if (!controles.empty()) controles.front()->setChecked(false);
    for (int id : kIdsSempreLiberados)
        if (ControleBarra* c = vBarra->FindControl(id)) c->setEnabled(true);
}

void pAjustarMenuContexto(BarraComandos* vBarra, int vContexto) {
    // Some contexts leave the bar as it is; controls the predicate passes over keep their current
    // visibility.
    if (!vBarra || fContextoSemAjuste(vContexto)) return;
    const auto& controles = vBarra->Controls();
    const int total = static_cast<int>(controles.size());
    for (int i = 0; i < total; ++i) {
        ControleBarra* c = controles[static_cast<std::size_t>(i)];
        if (fIgnoradoNoAjuste(i + 1, total, c->Id(), vContexto)) continue;
        c->setVisible(fMostradoNoContexto(c->Id(), vContexto));
    }
}

void pCorrigirFonte(QObject* vObjeto) {
    if (!vObjeto) return;
    // A missing property reads as an empty string and so is not renamed; the property and the
    // widget font are fixed independently, and an object may need both.
    if (vObjeto->property("FontName").toString() == kFonteAntiga)
        vObjeto->setProperty("FontName", kFonteCorrigida);
    if (auto* w = qobject_cast<QWidget*>(vObjeto); w && w->font().family() == kFonteAntiga) {
        QFont f = w->font();
        f.setFamily(kFonteCorrigida);
        w->setFont(f);
    }
}

}  // namespace vvz::ui
