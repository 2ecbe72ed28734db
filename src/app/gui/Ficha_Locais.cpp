#include "Ficha_Locais.h"

#include "InteracaoJanela.h"
#include "Principal.h"
#include "ui/gui/AplicarTema.h"
#include "ui/gui/BarraCadastro.h"
#include "ui/gui/Padronizar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <array>
#include <optional>

namespace vvz {

namespace {

// The form's least size, in twips.
constexpr int kLarguraMinima = 6900;
constexpr int kAlturaMinima = 3370;
constexpr int kPassoGrande = 10;
/// The system's grey text, in which the focused folder icon is framed.
constexpr ui::Cor kCorTextoCinza = ui::fCorDoSistema(17);

struct Botao {
    int id;
    const char* caption;
    const char* dica;
};
constexpr std::array<Botao, 4> kBotoes{{
    {ui::kComandoNovo, "&Novo", "Cria Novo Registro"},
    {ui::kComandoCancelar, "&Cancelar", "Cancela Operação Corrente"},
    {ui::kComandoGravar, "&Gravar", "Grava Edição/Inserção de Registro"},
    {ui::kComandoDeletar, "&Deletar", "Deleta Registro Corrente"},
}};

/// The record bar's move for a key: back to the left and up a page, on to the right and down,
/// as the rows read. Qt's own keys turn a horizontal scroll bar's arrows around once its
/// controls are inverted, as scroll bars' are.
std::optional<QAbstractSlider::SliderAction> acaoDaTecla(int tecla) {
    switch (tecla) {
        case Qt::Key_Left:
            return QAbstractSlider::SliderSingleStepSub;
        case Qt::Key_Right:
            return QAbstractSlider::SliderSingleStepAdd;
        case Qt::Key_PageUp:
            return QAbstractSlider::SliderPageStepSub;
        case Qt::Key_PageDown:
            return QAbstractSlider::SliderPageStepAdd;
        case Qt::Key_Home:
            return QAbstractSlider::SliderToMinimum;
        case Qt::Key_End:
            return QAbstractSlider::SliderToMaximum;
        default:
            return std::nullopt;
    }
}

QRect emTwips(int x, int y, int largura, int altura) {
    return {tw(x), tw(y), tw(largura), tw(altura)};
}

QLabel* rotulo(QWidget* pai, const QString& texto, int direita, int topo) {
    auto* l = new QLabel(texto, pai);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->adjustSize();
    // Right-aligned labels end where their field begins.
    l->move(direita - l->width() - tw(60), tw(topo));
    return l;
}

}  // namespace

// ---- PicPasta --------------------------------------------------------------------------------

PicPasta::PicPasta(QWidget* pai) : QLabel(pai) {
    setObjectName(QStringLiteral("PicPasta"));
    setPixmap(QPixmap(QStringLiteral(":/fichas/pasta.svg")));
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFrameShape(QFrame::NoFrame);
}

void PicPasta::definirMoldura(const QColor& cor, int nivel) {
    corMoldura_ = cor;
    nivel_ = nivel;
    update();
}

void PicPasta::mouseReleaseEvent(QMouseEvent* evento) {
    QLabel::mouseReleaseEvent(evento);
    if (rect().contains(evento->position().toPoint())) Q_EMIT acionada();
}

void PicPasta::keyPressEvent(QKeyEvent* evento) {
    switch (evento->key()) {
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            evento->accept();
            Q_EMIT acionada();
            return;
        default:
            QLabel::keyPressEvent(evento);
    }
}

void PicPasta::focusInEvent(QFocusEvent* evento) {
    QLabel::focusInEvent(evento);
    pDesenharMoldura(this, kCorTextoCinza, 0);
}

void PicPasta::focusOutEvent(QFocusEvent* evento) {
    QLabel::focusOutEvent(evento);
    pDesenharMoldura(this, ui::fCorFundo(ui::globaisTema().TemaAtual), 0);
}

void PicPasta::paintEvent(QPaintEvent* evento) {
    QLabel::paintEvent(evento);
    if (!corMoldura_.isValid()) return;
    // Inset a and b = a + 1 pixel: four lines inside the picture.
    const int a = nivel_, b = a + 1, w = width(), h = height();
    QPainter p(this);
    p.setPen(corMoldura_);
    p.drawLine(a, a, a, h - b);
    p.drawLine(a, a, w - b, a);
    p.drawLine(w - b, a, w - b, h - b);
    p.drawLine(a, h - b, w - a, h - b);
}

void pDesenharMoldura(PicPasta* vFigura, ui::Cor vCor, int vNivel) {
    if (!vFigura) return;
    if (vCor == ui::kCorBranca && ui::globaisTema().TemaAtual != ui::kTemaBranco2013)
        vCor = ui::kCorFaceBotao;
    vFigura->definirMoldura(ui::fCorQt(vCor), std::clamp(vNivel, 0, 2));
}

// ---- Layout ----------------------------------------------------------------------------------

void pAjustarFicha(QWidget* vForm, int vLarguraMinima, int vAlturaMinima) {
    if (!vForm || vForm->isMinimized() || vForm->isMaximized()) return;
    auto* abas = vForm->findChild<QWidget*>(QStringLiteral("SSTab1"));
    auto* mostrador = vForm->findChild<QWidget*>(QStringLiteral("Mostrador"));
    auto* barra = vForm->findChild<QWidget*>(QStringLiteral("Barra"));
    if (!abas || !mostrador || !barra) return;
    // The window's outer size: the client area and the frame the window manager adds.
    const int borda = vForm->frameGeometry().width() - vForm->width();
    const int naoCliente = vForm->frameGeometry().height() - vForm->height();
    if (vForm->width() + borda < tw(vLarguraMinima))
        vForm->resize(tw(vLarguraMinima) - borda, vForm->height());
    if (vForm->height() + naoCliente < tw(vAlturaMinima))
        vForm->resize(vForm->width(), mostrador->y() + mostrador->height());

    mostrador->move(abas->x() + tw(15), abas->y() + abas->height());
    const int largura = vForm->width() + borda;
    abas->resize(largura - tw(ui::globaisTema().TemaAtual == ui::kTemaBranco2013 ? 30 : 150),
                 abas->height());
    barra->setGeometry(mostrador->x() + mostrador->width() + tw(15), mostrador->y(),
                       abas->width() - mostrador->width() - tw(30), barra->height());
}

// ---- Ficha_Locais ----------------------------------------------------------------------------

Ficha_Locais::Ficha_Locais(Ambiente& amb, QWidget* pai) : QDialog(pai), amb_(amb), registro_(amb) {
    setObjectName(QStringLiteral("Ficha_Locais"));
    // While the form is open its questions and the folder picker belong to it, over it.
    if (auto* janela = dynamic_cast<InteracaoJanela*>(&amb.interacao)) {
        donoAnterior_ = janela->janela();
        janela->definirJanela(this);
    }
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    QFont fonte;
    fonte.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    fonte.setPointSizeF(8.25);
    setFont(fonte);

    CommandBars_ = new ui::CommandBars(this);

    SSTab1_ = new QTabWidget(this);
    SSTab1_->setObjectName(QStringLiteral("SSTab1"));
    SSTab1_->setGeometry(emTwips(0, 585, 6810, 2235));
    auto* pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("Identificacao"));
    SSTab1_->addTab(pagina, QStringLiteral("Identificação"));

    rotulo(pagina, QStringLiteral("Programa"), tw(1020), 315)
        ->setObjectName(QStringLiteral("lblPrograma"));
    cbPrograma_ = new QComboBox(pagina);
    cbPrograma_->setObjectName(RegistroLocais::cbPrograma);
    cbPrograma_->setProperty("DataField", QStringLiteral("LOC_PROGRAMA"));
    cbPrograma_->addItems(RegistroLocais::itensPrograma());
    cbPrograma_->setEditable(false);
    cbPrograma_->setGeometry(emTwips(1020, 315, 1815, 315));

    txCodigo_ = new QLineEdit(pagina);
    txCodigo_->setObjectName(RegistroLocais::txCodigo);
    txCodigo_->setProperty("DataField", QStringLiteral("LOC_COD"));
    txCodigo_->setGeometry(emTwips(2910, 315, 375, 285));
    txCodigo_->setVisible(false);

    rotulo(pagina, QStringLiteral("Local"), tw(1020), 795)
        ->setObjectName(QStringLiteral("lblLocal"));
    txtLocal_ = new QLineEdit(pagina);
    txtLocal_->setObjectName(RegistroLocais::txtLocal);
    txtLocal_->setProperty("DataField", QStringLiteral("LOC_LOCAL"));
    txtLocal_->setGeometry(emTwips(1020, 765, 5100, 315));

    PicPasta_ = new PicPasta(pagina);
    PicPasta_->setGeometry(emTwips(6165, 765, 300, 300));
    PicPasta_->setToolTip(QStringLiteral("Local de gravação do arquivo"));

    // The status line: what the last command did, below the fields.
    lblSituacao_ = new QLabel(pagina);
    lblSituacao_->setObjectName(QStringLiteral("lblSituacao"));
    lblSituacao_->setAttribute(Qt::WA_TranslucentBackground);
    lblSituacao_->setGeometry(emTwips(1020, 1245, 5100, 285));

    Mostrador_ = new QLabel(this);
    Mostrador_->setObjectName(QStringLiteral("Mostrador"));
    Mostrador_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Mostrador_->setGeometry(emTwips(0, 2835, 1320, 285));

    // Positions are plain row numbers: no table is too long for the bar.
    Barra_ = new QScrollBar(Qt::Horizontal, this);
    Barra_->setObjectName(QStringLiteral("Barra"));
    Barra_->setGeometry(emTwips(1350, 2835, 5460, 285));
    Barra_->setSingleStep(1);
    Barra_->setPageStep(kPassoGrande);
    // A drag moves the row once, where it ends, not once per row it passes.
    Barra_->setTracking(false);
    // Reached with Tab like the fields, so that the rows can be paged from the keyboard.
    Barra_->setFocusPolicy(Qt::StrongFocus);

    Change1_ = new ui::Change(this);
    Change1_->setObjectName(QStringLiteral("Change1"));
    Change1_->setVisible(false);

    // The window sees every key first.
    for (QWidget* w : {static_cast<QWidget*>(cbPrograma_), static_cast<QWidget*>(txtLocal_),
                       static_cast<QWidget*>(Barra_), static_cast<QWidget*>(SSTab1_)})
        w->installEventFilter(this);

    // The operator's input is not echoed back, but the status line follows it.
    connect(cbPrograma_, &QComboBox::activated, this, [this](int indice) {
        registro_.definirPrograma(indice);
        lblSituacao_->setText(registro_.situacao());
    });
    connect(txtLocal_, &QLineEdit::textEdited, this, [this](const QString& texto) {
        registro_.definirLocal(texto);
        lblSituacao_->setText(registro_.situacao());
    });
    connect(PicPasta_, &PicPasta::acionada, this, [this] { registro_.pSelecionarPasta(); });
    connect(Barra_, &QScrollBar::valueChanged, this, &Ficha_Locais::barraAlterada);
    connect(&registro_, &RegistroLocais::registroAtualizado, this, &Ficha_Locais::sincronizar);
    connect(&registro_, &RegistroLocais::focoPedido, this, &Ficha_Locais::focar);
    connect(&registro_, &RegistroLocais::fechamentoPedido, this, [this] {
        // The load may still be running: the window goes once it is back in the event loop.
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
    });
}

Ficha_Locais::~Ficha_Locais() {
    if (auto* janela = dynamic_cast<InteracaoJanela*>(&amb_.interacao))
        janela->definirJanela(donoAnterior_);
}

bool Ficha_Locais::carregar() {
    objetos_ = new ui::Objetos_Inicializar(this);
    objetos_->Inicializar(this);
    setWindowTitle(RegistroLocais::titulo());
    pMontarBarraFerramentas();
    pAjustarMostrador();
    move(tw(15), tw(15));
    resize(tw(100), tw(100));
    // Each resize lays the form out again, as the window's own resize events would, until it
    // keeps its size.
    for (int i = 0; i < 3; ++i) {
        const QSize antes = size();
        pAjustarFicha(this, kLarguraMinima, kAlturaMinima);
        if (size() == antes) break;
    }
    // The window keeps the size it was given: its border is fixed.
    setFixedSize(size());
    // Over the main window, centred on it, where the operator is looking.
    if (QWidget* dono = parentWidget())
        move(dono->frameGeometry().center() - frameGeometry().center() + pos());
    return registro_.pSetarBanco();
}

void Ficha_Locais::pAjustarMostrador() {
    // Wide enough for the longest text it shows, in the font it has now (the theme may have
    // changed it): five-digit positions, or the insert mode's word.
    const QFontMetrics medida(Mostrador_->font());
    int texto = 0;
    for (const QString& t : {QStringLiteral(" Registro 99999/99999"), QStringLiteral(" Inclusão")})
        texto = std::max(texto, medida.horizontalAdvance(t));
    const QMargins margens = Mostrador_->contentsMargins();
    const int largura = texto + margens.left() + margens.right() + 2 * Mostrador_->margin() +
                        medida.averageCharWidth();
    Mostrador_->resize(std::max(largura, tw(1320)), Mostrador_->height());
}

void Ficha_Locais::pMontarBarraFerramentas() {
    ui::pCriarBarraCadastro(CommandBars_, true);
    for (const Botao& b : kBotoes)
        ui::pAdicionarBotao(CommandBars_->Item(2), b.id, QString::fromUtf8(b.caption),
                            QString::fromUtf8(b.dica));
    CommandBars_->setGeometry(0, 0, tw(6900), CommandBars_->sizeHint().height());
    connect(CommandBars_, &ui::CommandBars::Execute, this, &Ficha_Locais::executar);
}

void Ficha_Locais::executar(ui::ControleBarra* controle) {
    if (controle) registro_.executarComando(controle->Id());
}

void Ficha_Locais::barraAlterada(int valor) {
    if (valor == registro_.posicao()) return;
    if (!registro_.mudarPosicao(valor)) sincronizar();
}

void Ficha_Locais::focar(const QString& controle) {
    // A window not shown yet gives the focus to that control when it shows.
    auto* w = findChild<QWidget*>(controle);
    if (w && w->isEnabled()) w->setFocus();
}

void Ficha_Locais::sincronizar() {
    const QSignalBlocker b1(cbPrograma_), b2(txtLocal_), b3(Barra_);
    cbPrograma_->setCurrentIndex(registro_.programa());
    txCodigo_->setText(registro_.codigo());
    if (txtLocal_->text() != registro_.local()) txtLocal_->setText(registro_.local());
    Mostrador_->setText(registro_.mostrador());
    lblSituacao_->setText(registro_.situacao());
    Barra_->setRange(0, std::max(registro_.total() - 1, 0));
    if (registro_.posicao() >= 0) Barra_->setValue(registro_.posicao());
    Barra_->setEnabled(registro_.barraHabilitada());
    auto disponivel = [this](int id, bool sim) {
        if (ui::ControleBarra* c = CommandBars_->FindControl(id)) c->setEnabled(sim);
    };
    disponivel(ui::kComandoNovo, registro_.novoDisponivel());
    disponivel(ui::kComandoDeletar, registro_.deletarDisponivel());
    disponivel(ui::kComandoGravar, true);
    disponivel(ui::kComandoCancelar, true);
}

void Ficha_Locais::reject() {
    if (!registro_.fPodeFechar()) return;
    QDialog::reject();
}

void Ficha_Locais::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    pAjustarFicha(this, kLarguraMinima, kAlturaMinima);
}

bool Ficha_Locais::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (objeto == Barra_ && tecla->modifiers() == Qt::NoModifier) {
            if (const auto acao = acaoDaTecla(tecla->key())) {
                Barra_->triggerAction(*acao);
                return true;
            }
        }
        const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
        // Enter moves on to the next field, as Tab does; an open list takes it itself.
        if (enter && tecla->modifiers() == Qt::NoModifier &&
            !(objeto == cbPrograma_ && cbPrograma_->view()->isVisible())) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace vvz
