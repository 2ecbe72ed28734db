#include "Principal.h"

#include "Abertura.h"
#include "Downloads.h"
#include "Ficha_Locais.h"
#include "Imagens.h"
#include "app/Aplicacao.h"
#include "app/PainelBackups.h"
#include "app/PainelLocais.h"
#include "app/PainelVersoes.h"
#include "base/Nos.h"
#include "base/Versoes.h"
#include "platform/Plataforma.h"
#include "ui/gui/AplicarTema.h"
#include "ui/gui/Padronizar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusTipEvent>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QToolTip>
#include <QTreeView>
#include <algorithm>

namespace vvz {

int tw(int twips) {
    return qRound(twips / 15.0);
}

namespace {

// The client area left by the designed outer size of 9470 x 7310 twips once the single fixed
// border and the caption are taken off.
constexpr int kLarguraCliente = 625;
constexpr int kAlturaCliente = 458;

QFont fonteNegrito(const QFont& base) {
    QFont f = base;
    f.setBold(true);
    return f;
}

QLabel* criarRotulo(QWidget* pai, const char* nome, const QString& texto, bool negrito) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    if (negrito) l->setFont(fonteNegrito(pai->font()));
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->adjustSize();
    return l;
}

/// The panes' items: a text that the pane cuts shows whole in a tooltip; one that shows whole
/// has none, so that the tooltip always means there is more to read.
class DelegadoDeArvore : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* evento, QAbstractItemView* vista, const QStyleOptionViewItem& opcao,
                   const QModelIndex& indice) override {
        if (evento->type() != QEvent::ToolTip || !indice.isValid())
            return QStyledItemDelegate::helpEvent(evento, vista, opcao, indice);
        // What of the item the pane lets through: its column, less what lies scrolled away.
        const int visivel = opcao.rect.intersected(vista->viewport()->rect()).width();
        if (sizeHint(opcao, indice).width() > visivel) {
            // In lines, as every tooltip of the program: a tooltip keeps a plain text on one
            // line, which its width would cut again.
            QToolTip::showText(evento->globalPos(),
                               ui::fTextoDaDica(vista, indice.data(Qt::DisplayRole).toString()),
                               vista->viewport(), opcao.rect);
        } else {
            QToolTip::hideText();
            evento->ignore();
        }
        return true;
    }
};

QLabel* criarFundo(QWidget* pai, const char* nome, const QString& recurso) {
    auto* l = new QLabel(pai);
    l->setObjectName(QString::fromLatin1(nome));
    l->setPixmap(QPixmap(recurso));
    l->setScaledContents(true);
    return l;
}

}  // namespace

Principal::Principal(Aplicacao& app, QWidget* parent) : QWidget(parent), app_(app) {
    setObjectName(QStringLiteral("Principal"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(iconePrograma());
    // Where the designed face is missing, a face of Arial's metrics keeps the captions inside
    // the designed sizes better than the system's default sans.
    QFont fonte;
    fonte.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    fonte.setPointSizeF(8.25);
    setFont(fonte);

    ImgMain_ = criarFundo(this, "ImgMain", QStringLiteral(":/fundos/principal.png"));
    imgFundo_ = criarFundo(this, "imgFundo", QStringLiteral(":/fundos/historico.png"));

    // Made before the tree it lies under, so it shows through only while that tree is hidden.
    lblAguarde_ = new QLabel(QStringLiteral("Aguarde..."), this);
    lblAguarde_->setObjectName(QStringLiteral("lblAguarde"));
    QFont grande = fonteNegrito(fonte);
    grande.setPointSizeF(27.75);
    lblAguarde_->setFont(grande);
    lblAguarde_->setAlignment(Qt::AlignCenter);
    lblAguarde_->setStyleSheet(QStringLiteral("color: #8BB9C6; background: transparent;"));
    lblAguarde_->adjustSize();

    lblLocais_ = criarRotulo(this, "lblLocais", QStringLiteral("Programas em uso"), true);
    lblVersoes_ = criarRotulo(this, "lblVersoes", QStringLiteral("Versões"), true);
    lblBackups_ = criarRotulo(this, "lblBackups", QStringLiteral("Backups"), true);
    tvLocais_ = criarArvore("tvLocais", app_.tvLocais());
    tvVersoes_ = criarArvore("tvVersoes", app_.tvVersoes());
    tvBackups_ = criarArvore("tvBackups", app_.tvBackups());
    // Locations of one shop differ in their last folders: a long folder loses its middle.
    tvLocais_->setTextElideMode(Qt::ElideMiddle);
    // A version number cut short is no version at all: these two narrow panes take the width
    // of their widest text and scroll sideways.
    for (QTreeView* arvore : {tvVersoes_, tvBackups_}) {
        arvore->header()->setStretchLastSection(false);
        arvore->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        arvore->setTextElideMode(Qt::ElideNone);
        // A hidden pane measures nothing: the width follows what the pane shows, when it shows.
        QAbstractItemModel* m = arvore->model();
        auto ajustar = [this, arvore] { ajustarColuna(arvore); };
        connect(m, &QAbstractItemModel::rowsInserted, arvore, ajustar);
        connect(m, &QAbstractItemModel::rowsRemoved, arvore, ajustar);
        connect(m, &QAbstractItemModel::modelReset, arvore, ajustar);
        connect(m, &QAbstractItemModel::dataChanged, arvore, ajustar);
        connect(arvore, &QTreeView::expanded, arvore, ajustar);
        connect(arvore, &QTreeView::collapsed, arvore, ajustar);
        arvore->installEventFilter(this);
    }

    botAtualizar_ = criarBotao("botAtualizar", QStringLiteral("&Atualizar Programas"));
    botRefresh_ = criarBotao("botRefresh", QStringLiteral("&Refresh"));
    botLocais_ = criarBotao("botLocais", QStringLiteral("&Computadores"));
    botDownload_ = criarBotao("botDownload", QStringLiteral("&Download"));
    botRestaurar_ = criarBotao("botRestaurar", QStringLiteral("Restaurar &Backups"));
    // Their reasons, when they are off, go to the status line as the pointer passes.
    for (QPushButton* b : {botAtualizar_, botRestaurar_, botDownload_}) b->installEventFilter(this);
    // The fill itself disables every command, this one included, until it ends.
    connect(botRefresh_, &QPushButton::clicked, this, [this] { pCarregarLocais(app_); });
    connect(&app_, &Aplicacao::comandosAlterados, this, &Principal::sincronizarBotoes);
    connect(botAtualizar_, &QPushButton::clicked, this, [this] { app_.atualizar(); });
    connect(botRestaurar_, &QPushButton::clicked, this, [this] { app_.restaurar(); });
    connect(&app_, &Aplicacao::mostrarHistoricoPedido, this, [this] { pMostrarHistorico(true); });
    connect(botDownload_, &QPushButton::clicked, this, &Principal::abrirDownloads);
    connect(botLocais_, &QPushButton::clicked, this, &Principal::abrirComputadores);

    txtHistorico_ = new QPlainTextEdit(this);
    txtHistorico_->setObjectName(QStringLiteral("txtHistorico"));
    txtHistorico_->setReadOnly(true);
    // Read-only, yet the operator pages through it from the keyboard.
    txtHistorico_->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
    txtHistorico_->setFocusPolicy(Qt::StrongFocus);
    txtHistorico_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtHistorico_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; }"));
    // Tab stops of a text box: eight average characters apart.
    txtHistorico_->setTabStopDistance(QFontMetricsF(fonte).averageCharWidth() * 8);
    botCopiar_ = criarBotao("botCopiar", QStringLiteral("&Copiar"));
    botImprimir_ = criarBotao("botImprimir", QStringLiteral("&Imprimir"));
    botHistorico_[0] = criarBotao("botHistorico_0", QStringLiteral("&Histórico <<"));
    botHistorico_[1] = criarBotao("botHistorico_1", QStringLiteral("&Histórico >>"));
    connect(botHistorico_[0], &QPushButton::clicked, this, [this] { pMostrarHistorico(true); });
    connect(botCopiar_, &QPushButton::clicked, this, [this] { app_.copiarHistorico(); });
    connect(botImprimir_, &QPushButton::clicked, this, [this] { app_.imprimirHistorico(); });
    connect(&app_.historico(), &Historico::alterado, txtHistorico_,
            [this](const QString& texto) { mostrarHistorico(texto, true); });
    connect(&app_.historico(), &Historico::reescrito, txtHistorico_,
            [this](const QString& texto) { mostrarHistorico(texto, false); });
    connect(botHistorico_[1], &QPushButton::clicked, this, [this] { pMostrarHistorico(false); });

    // The legend strip: the location states and their images.
    fundoStatus_ = new QFrame(this);
    fundoStatus_->setObjectName(QStringLiteral("fundoStatus"));
    auto* legenda = new QHBoxLayout(fundoStatus_);
    legenda->setContentsMargins(6, 0, 6, 0);
    legenda->setSpacing(4);
    auto* programa = new QLabel(QStringLiteral("Programa"), fundoStatus_);
    programa->setObjectName(QStringLiteral("lblLegenda_3"));
    programa->setFont(fonteNegrito(fonte));
    legenda->addWidget(programa);
    const std::array<std::pair<int, QString>, 3> estados{{
        {imagens::kLiberado, QStringLiteral("liberado")},
        {imagens::kEmUso, QStringLiteral("em uso")},
        {imagens::kInexistente, QStringLiteral("inexistente")},
    }};
    for (int i = 0; i < 3; ++i) {
        const auto& [imagem, legendaEstado] = estados[static_cast<std::size_t>(i)];
        auto* img = new QLabel(fundoStatus_);
        img->setObjectName(QStringLiteral("imgLegenda_%1").arg(i));
        img->setPixmap(imagemDaLista(imagem));
        auto* texto = new QLabel(legendaEstado, fundoStatus_);
        texto->setObjectName(QStringLiteral("lblLegenda_%1").arg(i));
        legenda->addSpacing(6);
        legenda->addWidget(img);
        legenda->addWidget(texto);
    }
    legenda->addStretch();

    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setContentsMargins(6, 0, 6, 0);
    lblStatus_->hide();

    setFixedSize(kLarguraCliente, kAlturaCliente);
}

QTreeView* Principal::criarArvore(const char* nome, ModeloArvore& modelo) {
    auto* arvore = new QTreeView(this);
    arvore->setObjectName(QString::fromLatin1(nome));
    arvore->setHeaderHidden(true);
    arvore->setIconSize(QSize(16, 16));
    arvore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* proxy = new ModeloComImagens(arvore);
    proxy->setSourceModel(&modelo);
    arvore->setModel(proxy);
    arvore->setItemDelegate(new DelegadoDeArvore(arvore));
    connect(&modelo, &ModeloArvore::visibilidadePedida, arvore, &QWidget::setVisible);
    connect(&modelo, &ModeloArvore::expansaoAlterada, arvore,
            [arvore, proxy](const QModelIndex& i, bool expandido) {
                arvore->setExpanded(proxy->mapFromSource(i), expandido);
            });
    return arvore;
}

QPushButton* Principal::criarBotao(const char* nome, const QString& texto) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

bool Principal::carregar() {
    Abertura abertura;
    abertura.show();
    abertura.repaint();
    QCoreApplication::processEvents();

    if (Erro erro = app_.fixarPastas(QString::fromStdString(plataforma::pastaAtual()))) {
        abertura.close();
        app_.ambiente().interacao.mensagem(fTextoErro(erro), Icone::aviso, Botoes::ok);
        return false;
    }
    pAjustarTela();
    setWindowTitle(QStringLiteral("Vuveruzarav do Talvo - ") + textoVersaoPrograma());

    app_.carregar([&abertura](const QString& texto) { abertura.definirProcesso(texto); });
    abertura.close();

    pMostrarHistorico(false);
    sincronizarBotoes();
    // The theme is chosen here, by the resources the start directory holds, and every window
    // opened later follows it.
    ui::pAplicarTema(app_.ambiente(), ui::globaisTema().TemaAtual, this);
    ui::pPadronizarFormulario(this);

    // The legend stays white under any theme; the pictures lie behind every other control.
    fundoStatus_->setAutoFillBackground(true);
    QPalette branco = fundoStatus_->palette();
    branco.setColor(QPalette::Window, Qt::white);
    fundoStatus_->setPalette(branco);
    fundoStatus_->update();
    ImgMain_->lower();
    imgFundo_->lower();

    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - frameGeometry().center() + pos());
    return true;
}

void Principal::abrirDownloads() {
    if (app_.ocupado()) return;
    {
        Downloads janela(app_.ambiente(), this);
        janela.exec();
    }
    // Whatever arrived shows in the versions pane; its fill sets the buttons by the rules.
    pCarregarVersoes(app_);
}

void Principal::abrirComputadores() {
    Estado& e = app_.estado();
    e.LocaisAlterados = false;
    {
        Ficha_Locais ficha(app_.ambiente(), this);
        if (ficha.carregar()) ficha.exec();
    }
    if (!e.LocaisAlterados) return;
    // What the form changed shows in every pane that depends on the locations; the commands
    // follow the panes once the last fill ends.
    const Aplicacao::Ocupacao ocupacao(app_);
    pCarregarLocais(app_);
    pCarregarBackups(app_);
    pCarregarVersoes(app_);
}

void Principal::sincronizarBotoes() {
    const Estado& e = app_.estado();
    // A button that is off says why, in its tooltip and on the status line; one that is on
    // says nothing.
    const std::pair<QPushButton*, std::pair<bool, QString>> botoes[] = {
        {botAtualizar_, {e.botAtualizar, e.motivoAtualizar}},
        {botRestaurar_, {e.botRestaurar, e.motivoRestaurar}},
        {botDownload_, {e.botDownload, e.motivoDownload}},
    };
    for (const auto& [botao, estado] : botoes) {
        const auto& [habilitado, motivo] = estado;
        botao->setEnabled(habilitado);
        botao->setToolTip(habilitado ? QString() : motivo);
        botao->setStatusTip(habilitado ? QString() : motivo);
    }
    // The pointer still over a button: its status line follows the rules as they change.
    if (dicaDe_) mostrarStatus(dicaDe_->statusTip());
    for (QWidget* w :
         {static_cast<QWidget*>(tvLocais_), static_cast<QWidget*>(tvBackups_),
          static_cast<QWidget*>(botCopiar_), static_cast<QWidget*>(botImprimir_),
          static_cast<QWidget*>(botHistorico_[0]), static_cast<QWidget*>(botHistorico_[1]),
          static_cast<QWidget*>(botLocais_), static_cast<QWidget*>(botRefresh_)})
        w->setEnabled(e.controlesHabilitados);
}

void Principal::pAjustarTela() {
    for (QLabel* fundo : {ImgMain_, imgFundo_}) fundo->setGeometry(rect());
    auto posicionar = [](QWidget* w, int x, int y, int largura = -1, int altura = -1) {
        w->move(tw(x), tw(y));
        if (largura > 0) w->resize(tw(largura), tw(altura));
    };
    posicionar(lblLocais_, 350, 300);
    posicionar(tvLocais_, 240, 585, 5955, 4965);
    posicionar(lblVersoes_, 6690, 300);
    posicionar(tvVersoes_, 6650, 585, 2475, 1905);
    posicionar(botDownload_, 7695, 2575, 1410, 375);
    posicionar(lblBackups_, 6690, 3360);
    posicionar(tvBackups_, 6605, 3625, 2490, 1905);
    posicionar(botAtualizar_, 305, 5610, 1815, 375);
    posicionar(botRefresh_, 2355, 5610, 1815, 375);
    posicionar(botLocais_, 4410, 5610, 1815, 375);
    posicionar(botRestaurar_, 7335, 5610, 1770, 375);
    posicionar(lblAguarde_, 1935, 2600);
    posicionar(txtHistorico_, 315, 4995, 8790, 1005);
    posicionar(botCopiar_, 4995, 6240, 1275, 375);
    posicionar(botImprimir_, 6405, 6240, 1275, 375);
    posicionar(botHistorico_[0], 7830, 6240, 1425, 375);
    posicionar(botHistorico_[1], 7830, 6240, 1275, 375);
    posicionar(fundoStatus_, 270, 6345, 4065, 330);
    // The legend's captions must show whole, whatever face the system gave them.
    fundoStatus_->resize(std::max(fundoStatus_->width(), fundoStatus_->sizeHint().width()),
                         fundoStatus_->height());
    fundoStatus_->raise();
}

void Principal::pMostrarHistorico(bool mostrar) {
    tvLocais_->resize(tvLocais_->width(), tw(mostrar ? 3570 : 4965));
    const int topoBotoes = tw(mostrar ? 4195 : 5610);
    for (QPushButton* b : {botAtualizar_, botRefresh_, botLocais_, botRestaurar_})
        b->move(b->x(), topoBotoes);
    lblAguarde_->move(lblAguarde_->x(), tw(mostrar ? 1935 : 2600));
    tvBackups_->resize(tvBackups_->width(), tw(mostrar ? 465 : 1905));
    for (QWidget* w : {static_cast<QWidget*>(txtHistorico_), static_cast<QWidget*>(botCopiar_),
                       static_cast<QWidget*>(botImprimir_)})
        w->setVisible(mostrar);
    botHistorico_[0]->setVisible(!mostrar);
    botHistorico_[1]->setVisible(mostrar);
    ImgMain_->setVisible(!mostrar);
    imgFundo_->setVisible(mostrar);
    // The status line reaches as far as the buttons of its row let it, which differ here.
    if (lblStatus_->isVisible()) mostrarStatus(lblStatus_->toolTip());
    // The new layout paints at once, even in the middle of a run.
    app_.ambiente().interacao.processarMensagens();
}

void Principal::mostrarHistorico(const QString& texto, bool noFim) {
    // A new entry brings the last line into view; a wait's line rewritten in place leaves the
    // box where the operator scrolled it, unless it was following the end.
    QScrollBar* barra = txtHistorico_->verticalScrollBar();
    const bool seguindo = noFim || barra->value() >= barra->maximum();
    const int posicao = barra->value();
    txtHistorico_->setPlainText(texto);
    if (seguindo) {
        txtHistorico_->moveCursor(QTextCursor::End);
        txtHistorico_->ensureCursorVisible();
    } else {
        barra->setValue(posicao);
    }
}

void Principal::ajustarColuna(QTreeView* arvore) {
    if (!arvore->isVisible()) return;
    arvore->resizeColumnToContents(0);
}

void Principal::mostrarStatus(const QString& texto) {
    if (texto.isEmpty()) {
        lblStatus_->hide();
        lblStatus_->clear();
        fundoStatus_->show();
        return;
    }
    // White whatever the theme did to the labels, as the legend it stands for.
    lblStatus_->setAutoFillBackground(true);
    QPalette branco = lblStatus_->palette();
    branco.setColor(QPalette::Window, Qt::white);
    lblStatus_->setPalette(branco);
    fundoStatus_->hide();
    // Over the legend strip and on to the first button of its row that shows, so the window
    // keeps its size; what still does not fit loses its middle (the tooltip has it whole).
    int direita = width();
    for (QWidget* w :
         {static_cast<QWidget*>(botCopiar_), static_cast<QWidget*>(botImprimir_),
          static_cast<QWidget*>(botHistorico_[0]), static_cast<QWidget*>(botHistorico_[1])})
        if (w->isVisibleTo(this)) direita = std::min(direita, w->x());
    const QRect faixa = fundoStatus_->geometry();
    lblStatus_->setGeometry(faixa.x(), faixa.y(), std::max(faixa.width(), direita - 6 - faixa.x()),
                            faixa.height());
    const int largura = lblStatus_->contentsRect().width();
    lblStatus_->setText(lblStatus_->fontMetrics().elidedText(texto, Qt::ElideMiddle, largura));
    lblStatus_->setToolTip(texto);
    lblStatus_->show();
    lblStatus_->raise();
}

bool Principal::eventFilter(QObject* objeto, QEvent* evento) {
    QWidget* w = nullptr;
    for (QPushButton* b : {botAtualizar_, botRestaurar_, botDownload_})
        if (objeto == b) w = b;
    if ((objeto == tvVersoes_ || objeto == tvBackups_) &&
        (evento->type() == QEvent::Show || evento->type() == QEvent::Resize ||
         evento->type() == QEvent::FontChange || evento->type() == QEvent::StyleChange))
        ajustarColuna(static_cast<QTreeView*>(objeto));
    if (w && evento->type() == QEvent::StatusTip) {
        const QString texto = static_cast<QStatusTipEvent*>(evento)->tip();
        dicaDe_ = texto.isEmpty() ? nullptr : w;
        mostrarStatus(texto);
        return true;
    }
    // A button that came on under the pointer sends no empty tip as the pointer leaves.
    if (w && evento->type() == QEvent::Leave && w == dicaDe_) {
        dicaDe_ = nullptr;
        mostrarStatus({});
    }
    return QWidget::eventFilter(objeto, evento);
}

bool Principal::event(QEvent* evento) {
    // Any other control's status tip shows on the same line.
    if (evento->type() == QEvent::StatusTip) {
        mostrarStatus(static_cast<QStatusTipEvent*>(evento)->tip());
        return true;
    }
    return QWidget::event(evento);
}

void Principal::closeEvent(QCloseEvent* evento) {
    // Closing the main window ends the program at once; nothing is saved.
    evento->accept();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

}  // namespace vvz
