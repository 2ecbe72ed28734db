#include "Downloads.h"

#include "ControleDownloadsWEB.h"
#include "Imagens.h"
#include "InteracaoJanela.h"
#include "Principal.h"
#include "ui/gui/Padronizar.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <algorithm>

namespace vvz {

namespace {

// The window's inner area as designed, in twips.
constexpr int kLargura = 4110;
constexpr int kAltura = 2820;
// What the list keeps clear of the group box's edges when it has to grow, in twips.
constexpr int kMargemLista = 120;

// Colours as the controls store them: blue in the high byte, red in the low byte.
constexpr std::uint32_t kBranco = 16777215;
constexpr std::uint32_t kAzulClaro = 14602665;

QFont fonte(const QStringList& familias, double pontos) {
    QFont f;
    f.setFamilies(familias);
    f.setPointSizeF(pontos);
    return f;
}

}  // namespace

Downloads::Downloads(Ambiente& amb, QWidget* parent)
    : QDialog(parent),
      amb_(amb),
      DownloadsWEB1_(new ControleDownloadsWEB(amb.interacao, this)),
      execucao_(amb, DownloadsWEB1_->controle()),
      padrao_(new ui::Objetos_Inicializar(this)) {
    setObjectName(QStringLiteral("Downloads"));
    setWindowTitle(QStringLiteral("Download da última versão"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowIcon(QIcon(QStringLiteral(":/downloads.svg")));
    setFont(fonte({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial")},
                  8.25));

    GroupBox1_ = new QGroupBox(this);
    GroupBox1_->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1_->setGeometry(tw(180), tw(90), tw(3750), tw(1455));

    tvDownloads_ = new QTreeView(GroupBox1_);
    tvDownloads_->setObjectName(QStringLiteral("tvDownloads"));
    tvDownloads_->setGeometry(tw(405), tw(360), tw(2715), tw(1050));
    tvDownloads_->setHeaderHidden(true);
    tvDownloads_->setRootIsDecorated(false);
    tvDownloads_->setIconSize(QSize(16, 16));
    tvDownloads_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* imagens = new ModeloComImagens(tvDownloads_);
    imagens->setSourceModel(&execucao_.tvDownloads());
    tvDownloads_->setModel(imagens);

    DownloadsWEB1_->setObjectName(QStringLiteral("DownloadsWEB1"));
    DownloadsWEB1_->setBackColor(kBranco);
    DownloadsWEB1_->setCorBarra(kAzulClaro);
    DownloadsWEB1_->controle().setMostrarTamanhoProgresso(true);
    DownloadsWEB1_->setFont(font());
    DownloadsWEB1_->setGeometry(tw(180), tw(1755), tw(3750), tw(375));

    botDownload_ = new QPushButton(QStringLiteral("&Download"), this);
    botDownload_->setObjectName(QStringLiteral("botDownload"));
    botDownload_->setFont(fonte(
        {QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")},
        8.25));
    botDownload_->setGeometry(tw(2475), tw(2295), tw(1410), tw(375));
    botDownload_->setAutoDefault(false);

    // The window closes itself only after a run in which every package arrived.
    connect(botDownload_, &QPushButton::clicked, this, [this] {
        if (execucao_.baixar() == ExecucaoDownloads::FimDosDownloads::sucesso) close();
    });
    connect(&execucao_, &ExecucaoDownloads::estadoAlterado, this, &Downloads::sincronizar);
    connect(&execucao_, &ExecucaoDownloads::fechamentoPedido, this, &QDialog::close);

    setFixedSize(tw(kLargura), tw(kAltura));
    if (auto* j = dynamic_cast<InteracaoJanela*>(&amb_.interacao)) {
        interacaoJanela_ = j;
        janelaAnterior_ = j->janela();
        j->definirJanela(this);
    }
}

Downloads::~Downloads() {
    if (interacaoJanela_) interacaoJanela_->definirJanela(janelaAnterior_);
}

void Downloads::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (carregado_) return;
    carregado_ = true;
    carregar();
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - frameGeometry().center() + pos());
}

void Downloads::carregar() {
    padrao_->Inicializar(this);
    execucao_.carregar();
    // Nothing ticked, nothing to download: the button says so from the start.
    execucao_.pHabilitarDownload();
    pAjustarLista();
    // White whatever the theme gave.
    ui::pDefinirCorFundoControle(this, Qt::white);
    ui::pDefinirCorFundoControle(GroupBox1_, Qt::white);
    sincronizar();
}

void Downloads::pAjustarLista() {
    // Every program offered shows without scrolling, whatever the font: the list takes the
    // room its rows need, first from the group box's top margin, then by growing the group box
    // and the window below it.
    const int linhas = tvDownloads_->model()->rowCount();
    int conteudo = 2 * tvDownloads_->frameWidth();
    for (int i = 0; i < linhas; ++i) conteudo += tvDownloads_->sizeHintForRow(i);
    const int falta = conteudo - tvDownloads_->height();
    if (falta <= 0) return;
    const int margem = tw(kMargemLista);
    const int subida = std::min(falta, std::max(tvDownloads_->y() - margem, 0));
    tvDownloads_->setGeometry(tvDownloads_->x(), tvDownloads_->y() - subida, tvDownloads_->width(),
                              conteudo);
    const int crescimento =
        std::max(tvDownloads_->y() + conteudo + margem - GroupBox1_->height(), 0);
    if (crescimento == 0) return;
    GroupBox1_->resize(GroupBox1_->width(), GroupBox1_->height() + crescimento);
    DownloadsWEB1_->move(DownloadsWEB1_->x(), DownloadsWEB1_->y() + crescimento);
    setFixedSize(width(), height() + crescimento);
    pLayout();
}

void Downloads::sincronizar() {
    const bool livres = execucao_.controlesHabilitados();
    tvDownloads_->setEnabled(livres);
    botDownload_->setEnabled(livres && execucao_.botDownload());
}

void Downloads::pLayout() {
    const int largura = width();
    const int altura = height();
    GroupBox1_->move((largura - GroupBox1_->width()) / 2, GroupBox1_->y());
    DownloadsWEB1_->move(GroupBox1_->x(), DownloadsWEB1_->y());
    const int fimControle = DownloadsWEB1_->y() + DownloadsWEB1_->height();
    botDownload_->move(
        largura - botDownload_->width() - GroupBox1_->x(),
        altura - botDownload_->height() - (altura - fimControle - botDownload_->height()) / 2);
}

void Downloads::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    pLayout();
}

void Downloads::closeEvent(QCloseEvent* evento) {
    execucao_.fechar();
    QDialog::closeEvent(evento);
}

void Downloads::reject() {
    // Escape closes the window as its close button does, a run included.
    execucao_.fechar();
    QDialog::reject();
}

}  // namespace vvz
