#include "AplicarTema.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QHelpEvent>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QTextLayout>
#include <QToolTip>
#include <QWidget>
#include <array>

namespace vvz::ui {

namespace {

/// The sheet of the themes without a resource file.
const QString kFolhaSemArquivo = QStringLiteral("Padrao");

QPointer<QWidget>& janelaDasBarras() {
    static QPointer<QWidget> janela;
    return janela;
}

/// The program's palette before any theme touched it: the system colours.
const QPalette& paletaDoSistema() {
    static const QPalette paleta = QApplication::palette();
    return paleta;
}

/// The selection colour of each look: of the style sheet when there is one, else of the kit
/// theme of the themes that have none.
QColor corDeRealce(const QString& folhaEstilo, int temaKit) {
    struct Realce {
        const char* folha;
        const char* cor;
    };
    static const std::array<Realce, 8> porFolha{{
        {"Office2007Blue.ini", "#3d75c9"},
        {"Office2007Silver.ini", "#6a7b8f"},
        {"Office2007Black.ini", "#4b4b4b"},
        {"Office2007Aqua.ini", "#3b8fb8"},
        {"Office2010Blue.ini", "#3e6db5"},
        {"Office2010Silver.ini", "#6b7a8c"},
        {"Office2010Black.ini", "#444444"},
        {"Office2013White.ini", "#2b79d0"},
    }};
    for (const Realce& r : porFolha)
        if (folhaEstilo == QLatin1String(r.folha)) return QColor(QLatin1String(r.cor));
    switch (temaKit) {
        case 0:
            return paletaDoSistema().color(QPalette::Highlight);
        case 3:
            return QColor(0x31, 0x4c, 0x8c);
        default:
            return QColor(0x31, 0x6a, 0xc5);
    }
}

QPalette paletaDoTema(const QString& folhaEstilo, int temaKit) {
    QPalette p = paletaDoSistema();
    const QColor realce = corDeRealce(folhaEstilo, temaKit);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Highlight, realce);
        p.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
    p.setColor(QPalette::ToolTipText, Qt::black);
    return p;
}

// A tooltip's border; its width, like the margins, counts within the maximum width.
constexpr int kBordaDica = 1;
/// Room for the margin Qt keeps inside a tooltip's label, beside the suite's margins.
constexpr int kFolgaTextoDica = 12;

/// The tooltips' margins and width for every look; a theme's own sheet, which follows, gives
/// their colours.
QString folhaDasDicas() {
    return QStringLiteral(
               "QToolTip { padding: %1px; border: %2px solid #767676; max-width: %3px; }\n")
        .arg(kMargemDica)
        .arg(kBordaDica)
        .arg(kLarguraMaximaDica - 2 * (kMargemDica + kBordaDica));
}

/// The text in lines that fit the width, broken between words where it can be.
QString quebrarLinhas(const QString& texto, const QFont& fonte, int largura) {
    QStringList linhas;
    for (const QString& paragrafo : texto.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragrafo, fonte);
        QTextOption opcao;
        opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opcao);
        layout.beginLayout();
        for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
            l.setLineWidth(largura);
            linhas << paragrafo.mid(l.textStart(), l.textLength()).trimmed();
        }
        layout.endLayout();
        if (paragrafo.isEmpty()) linhas << QString();
    }
    return linhas.join(QLatin1Char('\n'));
}

/// A property of the widget or of its nearest ancestor that has it.
QVariant propriedadeHerdada(const QWidget* w, const char* nome) {
    for (; w; w = w->parentWidget())
        if (QVariant v = w->property(nome); v.isValid()) return v;
    return {};
}

/// The width a widget's tooltips may take: its bars' own, else the program's.
int larguraDaDica(const QWidget* w) {
    const QVariant v = propriedadeHerdada(w, kPropriedadeLarguraDica);
    return v.isValid() ? v.toInt() : kLarguraMaximaDica;
}

/// Plain tooltips are broken into lines within the maximum width instead of being cut there:
/// Qt's tooltips keep a plain text on one line.
class DicasDoTema : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::ToolTip || !objeto->isWidgetType())
            return QObject::eventFilter(objeto, evento);
        auto* w = static_cast<QWidget*>(objeto);
        const QString dica = w->toolTip();
        if (dica.isEmpty() || Qt::mightBeRichText(dica)) return false;
        const auto* ajuda = static_cast<QHelpEvent*>(evento);
        QString texto = fTextoDaDica(w, dica);
        const QString titulo = w->property(kPropriedadeTituloDica).toString();
        if (!titulo.isEmpty() && propriedadeHerdada(w, kPropriedadeTituloEDescricao).toBool()) {
            texto =
                QStringLiteral("<b>%1</b><br>%2")
                    .arg(titulo.toHtmlEscaped(),
                         texto.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
        }
        QToolTip::showText(ajuda->globalPos(), texto, w, {}, w->toolTipDuration());
        return true;
    }
};

void configurarDicas() {
    static DicasDoTema* dicas = nullptr;
    if (!dicas) {
        dicas = new DicasDoTema(qApp);
        qApp->installEventFilter(dicas);
    }
}

}  // namespace

QString fTextoDaDica(const QWidget* w, const QString& dica) {
    const int largura = larguraDaDica(w) - 2 * (kMargemDica + kBordaDica) - kFolgaTextoDica;
    return quebrarLinhas(dica, QToolTip::font(), largura);
}

QColor fCorQt(Cor cor) {
    if (!fEhCorDoSistema(cor)) return QColor(fVermelho(cor), fVerde(cor), fAzul(cor));
    const QPalette& p = paletaDoSistema();
    switch (fIndiceCorDoSistema(cor)) {
        case 5:
            return p.color(QPalette::Base);
        case 8:
            return p.color(QPalette::Text);
        case 13:
            return p.color(QPalette::Highlight);
        case 14:
            return p.color(QPalette::HighlightedText);
        case 16:
            return p.color(QPalette::Dark);
        case 17:
            return p.color(QPalette::Disabled, QPalette::Text);
        case 18:
            return p.color(QPalette::ButtonText);
        case 20:
            return p.color(QPalette::Light);
        case 23:
            return p.color(QPalette::ToolTipText);
        case 24:
            return p.color(QPalette::ToolTipBase);
        default:
            return p.color(QPalette::Button);
    }
}

QString fFolhaEstiloQt(const QString& folhaEstilo) {
    QString nome = folhaEstilo.isEmpty() ? kFolhaSemArquivo : folhaEstilo;
    if (nome.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive)) nome.chop(4);
    QFile arquivo(QStringLiteral(":/temas/") + nome + QStringLiteral(".qss"));
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(arquivo.readAll());
}

void pAplicarTema(Ambiente& amb, std::int32_t& vTema, QWidget* vBarras) {
    const TemaEscolhido escolhido = fEscolherTema(amb, vTema);
    janelaDasBarras() = vBarras;
    if (vBarras) vBarras->setProperty(kPropriedadeTemaVisual, escolhido.temaKit);

    // The themes are drawn over one style that follows palettes on every platform; the system's
    // colours are taken before any theme so that "button face" stays the system's.
    paletaDoSistema();
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const QPalette paleta = paletaDoTema(escolhido.folhaEstilo, escolhido.temaKit);
    QApplication::setPalette(paleta);
    QToolTip::setPalette(paleta);

    qApp->setStyleSheet(folhaDasDicas() + fFolhaEstiloQt(escolhido.folhaEstilo));
    configurarDicas();
    const GlobaisTema& g = globaisTema();
    if (g.UsarFonteSistema) {
        QFont fonte = QToolTip::font();
        fonte.setFamily(g.FonteSistema);
        fonte.setPointSize(g.TamanhoFonteSistema);
        fonte.setItalic(false);
        QToolTip::setFont(fonte);
    }
}

QWidget* fJanelaDasBarras() {
    return janelaDasBarras();
}

}  // namespace vvz::ui
