/*
 * Applies the current theme to a form and its controls and marks edited fields. fControles
 * flattens a widget tree into the program's own controls, passing through Qt's inner parts only
 * for tab pages and scroll-area content and not descending into closed controls.
 * pPadronizarFormulario reads the theme row from globaisTema into a Tratamento, treats the window
 * (background, font, frame property) and then each collected control. Objetos_Inicializar walks
 * the same list, wraps each non-label control in an Objetos_Controle that paints a changed field
 * light yellow, remembers the "SELECAO" frame and ends by standardising the window. A Change box's
 * caption change makes its wrapper clear those highlights over the whole window.
 */
#include "Padronizar.h"

#include "AplicarTema.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>

namespace vvz::ui {

namespace {

// Sizes the suite gives in twips, at 15 twips to a pixel.
constexpr int kLadoChange = 240 / 15;
constexpr int kAlturaLinhaGrade = 18;  // 269.8583 twips
// 450 twips make 30 pixels, added to a check box's text width when it is resized in
// tratarControle.
constexpr int kFolgaCaixaMarcar = 450 / 15;

// Names compared against windows and frames: the favourites window keeps its background, windows
// starting with the prefix (upper-cased) restyle themselves, and the frame named so (upper-cased)
// becomes the selection frame.
const char* const kNomeFavoritos = "frm_Favoritos";
const char* const kPrefixoJanelaDll = "FRM_DLL_";
const char* const kNomeSelecao = "SELECAO";

/// Qt names the inner parts of its composite widgets "qt_...".
bool ehParteInterna(const QWidget* w) {
    return w->objectName().startsWith(QLatin1String("qt_"));
}

/// Controls whose children are their own inner parts, never controls of the window.
bool ehControleFechado(const QWidget* w) {
    // Checked first because QScrollArea is a QAbstractScrollArea whose content holds the program's
    // widgets and must be walked.
    if (qobject_cast<const QScrollArea*>(w)) return false;
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QProgressBar*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const Change*>(w);
}

/// The inner parts that hold the program's own widgets: a tab control's pages, a scroll area's
/// content.
bool ehRecipienteInterno(const QWidget* w) {
    return w->objectName() == QLatin1String("qt_tabwidget_stackedwidget") ||
           w->objectName() == QLatin1String("qt_scrollarea_viewport");
}

// Depth-first in children() order, each control before its own children; child windows such as
// dialogs are skipped with everything under them, and inner parts are never added themselves.
void coletar(QWidget* pai, std::vector<QWidget*>& saida) {
    for (QObject* o : pai->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow()) continue;
        if (ehParteInterna(w)) {
            if (ehRecipienteInterno(w)) coletar(w, saida);
            continue;
        }
        saida.push_back(w);
        if (!ehControleFechado(w)) coletar(w, saida);
    }
}

/// A plain frame or panel, not one of the many widgets Qt derives from QFrame.
bool ehQuadro(const QWidget* w) {
    // An exact meta-object match: QLabel, the scroll views and any other QFrame subclass fail it.
    return w->metaObject() == &QFrame::staticMetaObject;
}

bool ehPaginaDeAba(const QWidget* w) {
    // A tab page's parent is the tab widget's stack and that stack's parent the QTabWidget.
    const QWidget* pilha = w->parentWidget();
    return qobject_cast<const QStackedWidget*>(pilha) && pilha->parentWidget() &&
           qobject_cast<const QTabWidget*>(pilha->parentWidget());
}

/// A picture box: a label that shows a picture stretched over itself. A label with an
/// unstretched icon is an image on its container, transparent like any label.
bool ehFigura(const QWidget* w) {
    const auto* l = qobject_cast<const QLabel*>(w);
    return l && l->hasScaledContents() && !l->pixmap().isNull();
}

bool ehCampo(const QWidget* w) {
    // Fields draw their background in the Base role, unlike the other controls.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

/// Dotted lines from the root to every item, and a box with + or - where an item has children.
class EstiloArvore : public QProxyStyle {
public:
    // Built on Fusion so every other primitive looks the same on each platform; the proxy owns the
    // base style it is given.
    EstiloArvore() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement elemento, const QStyleOption* opcao, QPainter* pintor,
                       const QWidget* widget) const override {
        if (elemento != PE_IndicatorBranch) {
            QProxyStyle::drawPrimitive(elemento, opcao, pintor, widget);
            return;
        }
        const QRect r = opcao->rect;
        const QPoint meio = r.center();
        pintor->save();
        pintor->setPen(QPen(opcao->palette.color(QPalette::Dark), 1, Qt::DotLine));
        // A horizontal line runs from the centre to the right edge; with a sibling below the
        // vertical line spans the whole cell, otherwise it stops at the centre, ending the branch.
        if (opcao->state & State_Item) pintor->drawLine(meio.x(), meio.y(), r.right(), meio.y());
        if (opcao->state & State_Sibling)
            pintor->drawLine(meio.x(), r.top(), meio.x(), r.bottom());
        else if (opcao->state & State_Item)
            pintor->drawLine(meio.x(), r.top(), meio.x(), meio.y());
        if (opcao->state & State_Children) {
            // A 9×9 box around the centre (centre − 4 to centre + 4); drawRect is shrunk by 1
            // because a one-pixel pen draws one pixel beyond the rectangle. The minus is always
            // drawn, the vertical stroke only while the item is closed.
            const QRect caixa(meio.x() - 4, meio.y() - 4, 9, 9);
            pintor->setPen(opcao->palette.color(QPalette::Dark));
            pintor->fillRect(caixa, opcao->palette.color(QPalette::Base));
            pintor->drawRect(caixa.adjusted(0, 0, -1, -1));
            pintor->setPen(opcao->palette.color(QPalette::Text));
            pintor->drawLine(meio.x() - 2, meio.y(), meio.x() + 2, meio.y());
            if (!(opcao->state & State_Open))
                pintor->drawLine(meio.x(), meio.y() - 2, meio.x(), meio.y() + 2);
        }
        pintor->restore();
    }
};

/// A window with a border and a title bar; without hints of its own a window gets both.
bool temMolduraComTitulo(Qt::WindowFlags f) {
    // Popups, tooltips, splash screens and the desktop never get a frame, whatever the other flags
    // say.
    switch (f & Qt::WindowType_Mask) {
        case Qt::Popup:
        case Qt::ToolTip:
        case Qt::SplashScreen:
        case Qt::Desktop:
            return false;
        default:
            break;
    }
    if (f.testFlag(Qt::FramelessWindowHint)) return false;
    // Without CustomizeWindowHint the window keeps its default decorations; with it a title
    // appears only if WindowTitleHint is set, so Qt::Dialog | Qt::CustomizeWindowHint gives false.
    return !f.testFlag(Qt::CustomizeWindowHint) || f.testFlag(Qt::WindowTitleHint);
}

// Theme values worked out once per call and handed to every control.
struct Tratamento {
    QColor fundo;
    int aparencia = 0;
    int aparenciaAba = 0;
    int corAba = 0;
    bool naoAlterarGrids = false;
    bool naoMudarFontSize = false;
};

void aplicarFonteDoSistema(QWidget* w, bool naoMudarTamanho) {
    const GlobaisTema& g = globaisTema();
    QFont f = w->font();
    f.setFamily(g.FonteSistema);
    // The family always changes; the point size only when the caller allows it.
    if (!naoMudarTamanho) f.setPointSize(g.TamanhoFonteSistema);
    w->setFont(f);
}

void tratarArvore(QTreeView* arvore) {
    arvore->setFrameShape(QFrame::Box);
    arvore->setFrameShadow(QFrame::Plain);
    arvore->setLineWidth(1);
    // A plain frame is drawn in the window-text colour: the button shadow makes it a flat grey
    // edge, while the items keep their own text colour.
    QPalette p = arvore->palette();
    p.setColor(QPalette::WindowText, fCorQt(kCorSombraBotao));
    arvore->setPalette(p);
    arvore->setIndentation(kRecuoArvore);
    arvore->setRootIsDecorated(true);
    // Looking for a direct child keeps repeated standardising from stacking new styles; setStyle
    // does not take ownership, so parenting the style to the tree deletes it with the tree.
    if (!arvore->findChild<EstiloArvore*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* estilo = new EstiloArvore;
        estilo->setParent(arvore);
        arvore->setStyle(estilo);
    }
}

void tratarGrade(QTableView* grade, bool naoMudarTamanho) {
    const GlobaisTema& g = globaisTema();
    QPalette p = grade->palette();
    p.setColor(QPalette::AlternateBase, fCorQt(g.CorLinhaAlternada));
    grade->setPalette(p);
    grade->setAlternatingRowColors(true);
    // A fixed row height and no dragging; the header's font follows the system font only when that
    // option is on.
    grade->verticalHeader()->setDefaultSectionSize(kAlturaLinhaGrade);
    grade->setDragDropMode(QAbstractItemView::NoDragDrop);
    grade->setDragEnabled(false);
    pFontePadrao();
    if (g.UsarFonteSistema) aplicarFonteDoSistema(grade->horizontalHeader(), naoMudarTamanho);
}

void tratarControle(QWidget* c, const Tratamento& t) {
    const GlobaisTema& g = globaisTema();
    if (g.UsarFonteSistema) {
        pFontePadrao();
        // The font comes first, before the kind-specific steps below.
        aplicarFonteDoSistema(c, t.naoMudarFontSize);
    }
    if (qobject_cast<QGroupBox*>(c) || qobject_cast<QCheckBox*>(c) ||
        qobject_cast<QRadioButton*>(c) || ehQuadro(c) || ehPaginaDeAba(c))
        pDefinirCorFundoControle(c, t.fundo);
    if (auto* abas = qobject_cast<QTabWidget*>(c)) {
        abas->setProperty("AparenciaAba", t.aparenciaAba);
        abas->setProperty("CorAba", t.corAba);
        abas->tabBar()->setDrawBase(true);
    }
    if (qobject_cast<QPushButton*>(c) || qobject_cast<QGroupBox*>(c))
        c->setProperty("Appearance", t.aparencia);
    if (ehFigura(c)) {
        static_cast<QLabel*>(c)->setFrameShape(QFrame::NoFrame);
        pDefinirCorFundoControle(c, t.fundo);
    } else if (auto* rotulo = qobject_cast<QLabel*>(c)) {
        rotulo->setAutoFillBackground(false);
    }
    if (auto* barra = qobject_cast<QProgressBar*>(c)) {
        QPalette p = barra->palette();
        p.setColor(QPalette::Highlight, fCorQt(kCorBarraProgresso));
        barra->setPalette(p);
        barra->setProperty("Appearance", t.aparencia);
        barra->setProperty("Scrolling", 1);
    }
    if (auto* grade = qobject_cast<QTableView*>(c); grade && !t.naoAlterarGrids)
        tratarGrade(grade, t.naoMudarFontSize);
    if (auto* caixa = qobject_cast<QCheckBox*>(c); caixa && g.UsarFonteSistema) {
        // The width comes from the parent's font (the box's own when it has no parent) plus 30
        // pixels: text 60 pixels wide gives 90; the height is kept.
        const QFont fontePai = caixa->parentWidget() ? caixa->parentWidget()->font() : c->font();
        caixa->resize(QFontMetrics(fontePai).horizontalAdvance(caixa->text()) + kFolgaCaixaMarcar,
                      caixa->height());
    }
    if (auto* arvore = qobject_cast<QTreeView*>(c)) tratarArvore(arvore);
}

void tratarJanela(QWidget* janela, const Tratamento& t, bool vNaoTrocarFundoForm, bool vSemJanela) {
    // The favourites window and the naoTrocarFundoForm option keep the window's background and
    // font, but the frame property is still applied.
    if (janela->objectName() != QLatin1String(kNomeFavoritos) && !vNaoTrocarFundoForm) {
        pFontePadrao();
        pDefinirCorFundoControle(janela, t.fundo);
        if (globaisTema().UsarFonteSistema) aplicarFonteDoSistema(janela, t.naoMudarFontSize);
    }
    pAplicarMolduraJanela(janela, vSemJanela);
}

}  // namespace

std::vector<QWidget*> fControles(QWidget* vLista) {
    std::vector<QWidget*> controles;
    if (vLista) coletar(vLista, controles);
    return controles;
}

QColor fCorFundoControle(const QWidget* controle) {
    // Reads the same role pDefinirCorFundoControle writes, so a colour just set is read back
    // unchanged; realcarCampo and cChange_Change compare against it.
    return controle->palette().color(ehCampo(controle) ? QPalette::Base
                                                       : controle->backgroundRole());
}

void pDefinirCorFundoControle(QWidget* controle, const QColor& cor) {
    QPalette p = controle->palette();
    if (ehCampo(controle)) {
        p.setColor(QPalette::Base, cor);
        // A closed list draws its box in the button colour.
        if (qobject_cast<QComboBox*>(controle)) p.setColor(QPalette::Button, cor);
    } else {
        // Buttons, check boxes among them, fill with the button role, the others with the window.
        p.setColor(controle->backgroundRole(), cor);
        // Non-field widgets paint their palette background only with auto-fill on.
        controle->setAutoFillBackground(true);
    }
    controle->setPalette(p);
    // The themes draw group boxes by style sheet, which paints no palette background: the
    // colour goes into the box's own sheet as well.
    if (qobject_cast<QGroupBox*>(controle))
        controle->setStyleSheet(
            QStringLiteral("QGroupBox { background-color: %1; }").arg(cor.name()));
}

void pPadronizarFormulario(QWidget* vLista, bool vNaoTrocarFundoForm, bool vNaoAlterarGrids,
                           bool vSemJanela, bool vNaoMudarFontSize) {
    pPadronizarFormulario(vLista, {.naoTrocarFundoForm = vNaoTrocarFundoForm,
                                   .naoAlterarGrids = vNaoAlterarGrids,
                                   .semJanela = vSemJanela,
                                   .naoMudarFontSize = vNaoMudarFontSize});
}

void pPadronizarFormulario(QWidget* vLista, const OpcoesPadronizacao& vOpcoes) {
    if (!vLista) return;
    const GlobaisTema& g = globaisTema();
    // The theme row is looked up once for the whole form.
    const LinhaTema linha = fLinhaTema(g.TemaAtual);
    Tratamento t;
    t.fundo = fCorQt(fCorFundo(g.TemaAtual));
    t.aparencia = linha.aparenciaControle;
    t.aparenciaAba = linha.aparenciaAba;
    t.corAba = linha.corAba;
    t.naoAlterarGrids = vOpcoes.naoAlterarGrids;
    t.naoMudarFontSize = vOpcoes.naoMudarFontSize;

    // Only a top-level widget gets the window treatment; when a container is passed, just its
    // controls are treated.
    QWidget* janela = vLista->isWindow() ? vLista : nullptr;
    if (janela) tratarJanela(janela, t, vOpcoes.naoTrocarFundoForm, vOpcoes.semJanela);
    for (QWidget* c : fControles(vLista)) tratarControle(c, t);

    // Windows named so restyle themselves; one without the operation is passed over.
    if (janela && janela->objectName().toUpper().startsWith(QLatin1String(kPrefixoJanelaDll)))
        QMetaObject::invokeMethod(janela, "TrocarTema");
}

void pAplicarMolduraJanela(QWidget* vJanela, bool vSemJanela) {
    // Nothing happens without a window, with semJanela, without the main bars' window, for that
    // window itself, or for a window with no frame and title; otherwise it is only marked with the
    // MolduraTema property.
    if (!vJanela || vSemJanela) return;
    QWidget* principal = fJanelaDasBarras();
    if (!principal || vJanela == principal) return;
    if (!temMolduraComTitulo(vJanela->windowFlags())) return;
    vJanela->setProperty("MolduraTema", true);
}

// ---- Change ----------------------------------------------------------------------------------

Change::Change(QWidget* pai) : QWidget(pai) {
    // 240 twips make a 16-pixel square.
    setFixedSize(kLadoChange, kLadoChange);
}

void Change::setCaption(const QString& texto) {
    // eventoChange is emitted on every call, even when the caption is unchanged.
    caption_ = texto;
    Q_EMIT eventoChange();
}

void Change::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), fCorQt(fRGB(224, 224, 224)));
    // Two small arrows turning round: the picture of a reset.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(80, 80, 80), 1.2));
    const QRectF arco = QRectF(rect()).adjusted(4, 4, -4, -4);
    // Angles are in sixteenths of a degree: two 150° arcs starting at 30° and 210° leave two 30°
    // gaps for the turning look.
    p.drawArc(arco, 30 * 16, 150 * 16);
    p.drawArc(arco, 210 * 16, 150 * 16);
}

// ---- Objetos_Controle ------------------------------------------------------------------------

Objetos_Controle::Objetos_Controle(QObject* pai) : QObject(pai) {}

void Objetos_Controle::realcarCampo(QWidget* campo) {
    // A field with the button-face background is left as it is; any other edited field turns light
    // yellow.
    if (!campo || fCorFundoControle(campo) == fCorQt(kCorFaceBotao)) return;
    pDefinirCorFundoControle(campo, fCorQt(kCorAmareloClaro));
}

void Objetos_Controle::Inicializar(QWidget* controle) {
    if (!controle) return;
    // The control's top-level window, which cChange_Change walks to clear highlights.
    if (controle->window()->isWindow()) janela_ = controle->window();

    // Each wrapper handles one control; the connections use this as context, so they end when the
    // wrapper is destroyed.
    if (auto* combo = qobject_cast<QComboBox*>(controle)) {
        cComboBox = combo;
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { realcarCampo(cComboBox); });
    } else if (auto* linha = qobject_cast<QLineEdit*>(controle)) {
        cTextBox = linha;
        connect(linha, &QLineEdit::textChanged, this, [this] { realcarCampo(cTextBox); });
    } else if (auto* texto = qobject_cast<QPlainTextEdit*>(controle)) {
        cTextBox = texto;
        connect(texto, &QPlainTextEdit::textChanged, this, [this] { realcarCampo(cTextBox); });
    } else if (auto* rico = qobject_cast<QTextEdit*>(controle)) {
        cTextBox = rico;
        connect(rico, &QTextEdit::textChanged, this, [this] { realcarCampo(cTextBox); });
    } else if (auto* db = qobject_cast<QDoubleSpinBox*>(controle)) {
        cSidbEdit = db;
        connect(db, &QDoubleSpinBox::valueChanged, this, [this] { realcarCampo(cSidbEdit); });
    } else if (auto* dt = qobject_cast<QDateTimeEdit*>(controle)) {
        cSidtEdit = dt;
        connect(dt, &QDateTimeEdit::dateTimeChanged, this, [this] { realcarCampo(cSidtEdit); });
    } else if (auto* lg = qobject_cast<QSpinBox*>(controle)) {
        cSilgEdit = lg;
        connect(lg, &QSpinBox::valueChanged, this, [this] { realcarCampo(cSilgEdit); });
    } else if (auto* botao = qobject_cast<QPushButton*>(controle)) {
        cCommandButton = botao;
    } else if (auto* caixa = qobject_cast<QCheckBox*>(controle)) {
        cCheckBox = caixa;
        connect(caixa, &QCheckBox::stateChanged, this, [this] {
            // A check box turns yellow on any state change, with no button-face test.
            if (cCheckBox) pDefinirCorFundoControle(cCheckBox, fCorQt(kCorAmareloClaro));
        });
    } else if (auto* change = qobject_cast<Change*>(controle)) {
        cChange = change;
        connect(change, &Change::eventoChange, this, &Objetos_Controle::cChange_Change);
    } else if (auto* abas = qobject_cast<QTabWidget*>(controle)) {
        cTabControl = abas;
    } else if (auto* barra = qobject_cast<QProgressBar*>(controle)) {
        cXProgressBar = barra;
    }
}

void Objetos_Controle::cChange_Change() {
    if (!janela_) return;
    const QColor faceBotao = fCorQt(kCorFaceBotao);
    const QColor fundo = fCorQt(fCorFundo(globaisTema().TemaAtual));
    // Resets the whole window, not only this wrapper's control: check boxes back to the theme
    // background, fields not in button face to white.
    for (QWidget* c : fControles(janela_)) {
        if (qobject_cast<QCheckBox*>(c)) {
            pDefinirCorFundoControle(c, fundo);
        } else if (ehCampo(c) && fCorFundoControle(c) != faceBotao) {
            pDefinirCorFundoControle(c, fCorQt(kCorBranca));
        }
    }
}

// ---- Objetos_Inicializar ---------------------------------------------------------------------

Objetos_Inicializar::Objetos_Inicializar(QObject* pai) : QObject(pai) {}

Objetos_Inicializar::~Objetos_Inicializar() = default;

void Objetos_Inicializar::Inicializar(QWidget* vListaDeControls, bool vMostrarEditaveis,
                                      bool vSemJanela, bool vNaoAlterarGrids,
                                      bool vNaoTrocarFundoForm, bool vNaoMudarFontSize) {
    Inicializar(vListaDeControls, {.mostrarEditaveis = vMostrarEditaveis,
                                   .padronizacao = {.naoTrocarFundoForm = vNaoTrocarFundoForm,
                                                    .naoAlterarGrids = vNaoAlterarGrids,
                                                    .semJanela = vSemJanela,
                                                    .naoMudarFontSize = vNaoMudarFontSize}});
}

void Objetos_Inicializar::Inicializar(QWidget* vListaDeControls,
                                      const OpcoesInicializacao& vOpcoes) {
    if (!vListaDeControls) return;
    // The window is the widget itself when top-level, otherwise the window of the first collected
    // control.
    if (vListaDeControls->isWindow()) janela_ = vListaDeControls;
    const std::vector<QWidget*> controles = fControles(vListaDeControls);
    if (!janela_ && !controles.empty() && controles.front()->window()->isWindow())
        janela_ = controles.front()->window();

    for (QWidget* c : controles) {
        // Labels get no wrapper; the wrappers are made without a parent and owned by controles_.
        if (vOpcoes.mostrarEditaveis && !qobject_cast<QLabel*>(c)) {
            auto wrapper = std::make_unique<Objetos_Controle>();
            wrapper->Inicializar(c);
            controles_.push_back(std::move(wrapper));
        }
        if ((qobject_cast<QGroupBox*>(c) || ehQuadro(c)) &&
            c->objectName().toUpper() == QLatin1String(kNomeSelecao))
            selecao_ = c;
    }
    // The whole window is standardised when known, even if only a part of it was passed.
    pPadronizarFormulario(janela_ ? janela_.data() : vListaDeControls, vOpcoes.padronizacao);
}

}  // namespace vvz::ui
