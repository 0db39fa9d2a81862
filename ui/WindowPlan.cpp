/*
 * Builds and runs the plan dialog. buildControls lays out four kind buttons over a stacked page
 * per kind, at fixed pixel positions. Event_Open greys the window for the legacy area, shows the
 * no-market note and loads the saved plan through setForm. form() gathers every field as raw text
 * into a PlanForm, and OKButton_Action has planFromForm check it. On an error it puts the cursor
 * in the named field; otherwise it writes the own settings and tells the host. Closing by any
 * route marks the window closed and deletes it later.
 */
#include "ui/WindowPlan.h"

#include "core/OwnSettings.h"
#include "market/MarketPrice.h"
#include "ui/Widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace kapparo {

namespace {
// The pages take the full kWidth, and the buttons at y 400 with height 24 end at 424, inside
// kHeight.
constexpr int kWidth = 600;
constexpr int kHeight = 440;
// kKindCaptions and kKinds run in parallel. Index i is both the radio button's id and the index of
// its page in Pages, so this order must match the order the pages are added below.
const QStringList kKindCaptions{QStringLiteral("設定しない"), QStringLiteral("市場連動型"),
                                QStringLiteral("時間帯別"), QStringLiteral("定額")};
const PricePlan::Kind kKinds[] = {PricePlan::Kind::None, PricePlan::Kind::Market,
                                  PricePlan::Kind::TimeOfUse, PricePlan::Kind::Flat};
const QString kTaxIncluded = QStringLiteral("円/kWh（税込）");
} // namespace

WindowPlan::WindowPlan(PreferenceHost &host)
    : QDialog(host.preferencesParent(), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_host(host) {
    setObjectName(QStringLiteral("WindowPlan"));
    setWindowTitle(QStringLiteral("料金プラン"));
    setModal(false);
    resize(kWidth, kHeight);
    buildControls();
}

void WindowPlan::buildControls() {
    // The vertical centring is ORed onto whatever horizontal alignment is passed. The text is not
    // selectable.
    const auto label = [](QWidget *parent, const QString &name, QRect geometry, const QString &text,
                          Qt::Alignment alignment = Qt::AlignLeft) {
        auto *field = new TextLabel(parent);
        field->setObjectName(name);
        field->setGeometry(geometry);
        field->setText(text);
        field->setAlignment(alignment | Qt::AlignVCenter);
        field->setTextInteractionFlags(Qt::NoTextInteraction);
        return field;
    };
    // Where the figure is found, under its field.
    const auto hint = [&label](QWidget *parent, const QString &name, QRect geometry,
                               const QString &text) {
        TextLabel *field = label(parent, name, geometry, text);
        field->setFont(osakaFont(9));
        field->setForegroundRole(QPalette::PlaceholderText);
        return field;
    };
    // Figures are right-aligned. The fields hold raw text, and planFromForm reads it later.
    const auto lineEdit = [](QWidget *parent, const QString &name, QRect geometry) {
        auto *field = new QLineEdit(parent);
        field->setObjectName(name);
        field->setGeometry(geometry);
        field->setAlignment(Qt::AlignRight);
        return field;
    };

    label(this, QStringLiteral("KindLabel"), {16, 12, 110, 22}, QStringLiteral("プランの種類："));
    auto *kinds = new QButtonGroup(this);
    const char *kindNames[] = {"KindNone", "KindMarket", "KindTimeOfUse", "KindFlat"};
    // Button i goes in at x = 130 + 110·i, so the last one (i = 3) starts at 460 and ends at 566,
    // within the 600 width.
    for (int i = 0; i < 4; ++i) {
        Kind[std::size_t(i)] = new QRadioButton(kKindCaptions[i], this);
        Kind[std::size_t(i)]->setObjectName(QLatin1String(kindNames[i]));
        Kind[std::size_t(i)]->setGeometry(130 + i * 110, 12, 106, 22);
        kinds->addButton(Kind[std::size_t(i)], i);
    }
    // The stack also opens on its first page, so the button and page agree from the start.
    // idToggled is connected only at the end, so this check calls no kindChosen.
    Kind[0]->setChecked(true);

    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setGeometry(0, 44, kWidth, 344);
    auto *none = new QWidget(Pages);
    label(none, QStringLiteral("NoneNote"), {16, 8, 568, 22},
          QStringLiteral("市場価格だけを表示します。"));
    Pages->addWidget(none);

    // 市場連動型: one row a figure, its unit, and where it is written under it.
    auto *market = new QWidget(Pages);
    // Each row names the member it fills through a pointer to member. The loop stores each new
    // line edit with this->*row.field, so all five market fields are set here.
    const struct {
        QLineEdit *WindowPlan::*field;
        const char *name;
        QString caption;
        QString unit;
        QString where;
    } rows[] = {
        {&WindowPlan::FieldLoss, "FieldLoss", QStringLiteral("損失率："), QStringLiteral("%"),
         QStringLiteral("電力会社の料金表（エリア損失率）に記載")},
        {&WindowPlan::FieldAdder, "FieldAdder", QStringLiteral("加算額："),
         QStringLiteral("円/kWh（税抜）"),
         QStringLiteral("料金表の電力量料金（市場価格に加える額）")},
        {&WindowPlan::FieldTax, "FieldTax", QStringLiteral("消費税率："), QStringLiteral("%"),
         QStringLiteral("請求書の消費税等相当額（ふつうは10%）")},
        {&WindowPlan::FieldOther, "FieldOther", QStringLiteral("その他の従量料金："), kTaxIncluded,
         QStringLiteral("料金表の従量料金の内訳（託送料金相当額、サービス料）")},
        {&WindowPlan::FieldSurcharge, "FieldSurcharge", QStringLiteral("再エネ賦課金："),
         QStringLiteral("円/kWh"), QStringLiteral("2026年度（2026年5月〜2027年4月検針分）")},
    };
    // Each row takes 50 pixels: a 22-pixel field, with its hint at +24 for 18 pixels. After five
    // rows y is 258, so the note sits at 262.
    int y = 8;
    for (const auto &row : rows) {
        const QString name = QLatin1String(row.name);
        label(market, name + QStringLiteral("Label"), {16, y, 150, 22}, row.caption,
              Qt::AlignRight);
        this->*row.field = lineEdit(market, name, {172, y, 80, 22});
        label(market, name + QStringLiteral("Unit"), {258, y, 130, 22}, row.unit);
        hint(market, name + QStringLiteral("Where"), {172, y + 24, 412, 18}, row.where);
        y += 50;
    }
    // Hidden until Event_Open decides whether the monitored area has a price area name.
    NoteNoMarket = label(
        market, QStringLiteral("NoteNoMarket"), {16, y + 4, 568, 40},
        QStringLiteral("沖縄エリアには市場価格がないため、市場連動型の単価は表示できません。"));
    NoteNoMarket->setWordWrap(true);
    NoteNoMarket->setVisible(false);
    Pages->addWidget(market);

    // 時間帯別: up to six bands on the half hour.
    auto *bands = new QWidget(Pages);
    hint(bands, QStringLiteral("BandsWhere"), {16, 8, 568, 18},
         QStringLiteral("料金表の時間帯別の電力量料金（税込）。一日を重ならずに覆うように入力して"
                        "下さい。"));
    // Rows are 34 pixels apart, so with i starting at 0 the row at index 5 sits at y = 34 + 5·34 =
    // 204, below the hint.
    for (int i = 0; i < kMaxTariffBands; ++i) {
        const std::size_t at = std::size_t(i);
        const QString number = QString::number(i + 1);
        const int rowY = 34 + i * 34;
        BandUse[at] = new QCheckBox(QStringLiteral("時間帯") + number, bands);
        BandUse[at]->setObjectName(QStringLiteral("BandUse") + number);
        BandUse[at]->setGeometry(16, rowY, 90, 22);
        BandStart[at] = new QComboBox(bands);
        BandStart[at]->setObjectName(QStringLiteral("BandStart") + number);
        BandStart[at]->setGeometry(110, rowY, 80, 22);
        // form() and setForm keep band bounds as combo indices, so a band's first and end are
        // positions in these two lists, not clock texts.
        BandStart[at]->addItems(halfHourClockTexts(false));
        label(bands, QStringLiteral("BandTo") + number, {194, rowY, 20, 22}, QStringLiteral("〜"),
              Qt::AlignHCenter);
        BandEnd[at] = new QComboBox(bands);
        BandEnd[at]->setObjectName(QStringLiteral("BandEnd") + number);
        BandEnd[at]->setGeometry(216, rowY, 80, 22);
        BandEnd[at]->addItems(halfHourClockTexts(true));
        BandPrice[at] = lineEdit(bands, QStringLiteral("BandPrice") + number, {310, rowY, 80, 22});
        label(bands, QStringLiteral("BandUnit") + number, {396, rowY, 130, 22}, kTaxIncluded);
        // The start, end and price stay enabled only while the band's box is ticked. The call
        // right after the connect disables unticked bands from the start, before any toggle comes.
        const auto follow = [this, at] {
            for (QWidget *field :
                 std::initializer_list<QWidget *>{BandStart[at], BandEnd[at], BandPrice[at]})
                field->setEnabled(BandUse[at]->isChecked());
        };
        connect(BandUse[at], &QCheckBox::toggled, this, follow);
        follow();
    }
    Pages->addWidget(bands);

    // 定額: one price.
    auto *flat = new QWidget(Pages);
    label(flat, QStringLiteral("FieldFlatLabel"), {16, 8, 150, 22}, QStringLiteral("単価："),
          Qt::AlignRight);
    FieldFlat = lineEdit(flat, QStringLiteral("FieldFlat"), {172, 8, 80, 22});
    label(flat, QStringLiteral("FieldFlatUnit"), {258, 8, 130, 22}, kTaxIncluded);
    hint(flat, QStringLiteral("FieldFlatWhere"), {172, 32, 412, 18},
         QStringLiteral("料金表の電力量料金（燃料費調整額を含めた額）"));
    Pages->addWidget(flat);

    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(352, 400, 116, 24);
    // Neither button takes the default on focus; OK is made the default, so Enter presses OK.
    CancelButton->setAutoDefault(false);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(474, 400, 116, 24);
    OKButton->setAutoDefault(false);
    OKButton->setDefault(true);

    // idToggled fires for the button losing its check as well as the one gaining it. Acting only
    // on "on" turns the page once per switch.
    connect(kinds, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            kindChosen();
    });
    connect(OKButton, &QPushButton::clicked, this, &WindowPlan::OKButton_Action);
    // Cancel only closes. closeEvent then deletes the window, and nothing is written.
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
}

void WindowPlan::Event_Open() {
    const AreaTable &areas = m_host.areaTable();
    const Area area = areaFor(areas, m_host.areaKey());
    // The 2011 file's mode shows nothing of a plan: the window only says so by being greyed.
    if (area.isLegacy()) {
        // Only direct children are disabled: the kind buttons, Pages (which disables every page
        // beneath it) and OK. Cancel is left enabled so the window can still be closed.
        for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child != CancelButton)
                child->setEnabled(false);
        }
    }
    // The note is on the market page. The legacy area never shows it, even with no price area
    // name.
    NoteNoMarket->setVisible(!area.isLegacy() && priceAreaName(area.key).isEmpty());
    const PlanReading reading = readPlan(m_host.preferencesFolder());
    setForm(planForm(reading.plan));
}

// The loop turns the page to every checked button. An exclusive group checks at most one, and with
// none checked the page stays as it is.
void WindowPlan::kindChosen() {
    for (int i = 0; i < 4; ++i) {
        if (Kind[std::size_t(i)]->isChecked())
            Pages->setCurrentIndex(i);
    }
}

// If no kind button is checked, form.kind keeps PlanForm's default.
PlanForm WindowPlan::form() const {
    PlanForm form;
    for (int i = 0; i < 4; ++i) {
        if (Kind[std::size_t(i)]->isChecked())
            form.kind = kKinds[i];
    }
    form.loss = FieldLoss->text();
    form.adder = FieldAdder->text();
    form.tax = FieldTax->text();
    form.other = FieldOther->text();
    form.surcharge = FieldSurcharge->text();
    // form.bands is indexed into the band arrays, which are declared with kMaxTariffBands.
    for (std::size_t i = 0; i < form.bands.size(); ++i)
        form.bands[i] = {BandUse[i]->isChecked(), BandStart[i]->currentIndex(),
                         BandEnd[i]->currentIndex(), BandPrice[i]->text()};
    form.flat = FieldFlat->text();
    return form;
}

// Every button is set by comparing its kind with form.kind. kindChosen is then called directly,
// because re-checking a button that is already checked emits no toggle and would leave the page
// unturned.
void WindowPlan::setForm(const PlanForm &form) {
    for (int i = 0; i < 4; ++i)
        Kind[std::size_t(i)]->setChecked(kKinds[i] == form.kind);
    kindChosen();
    FieldLoss->setText(form.loss);
    FieldAdder->setText(form.adder);
    FieldTax->setText(form.tax);
    FieldOther->setText(form.other);
    FieldSurcharge->setText(form.surcharge);
    for (std::size_t i = 0; i < form.bands.size(); ++i) {
        // A change in the tick fires toggled, so follow re-enables or disables the band's fields
        // to match.
        BandUse[i]->setChecked(form.bands[i].used);
        BandStart[i]->setCurrentIndex(form.bands[i].first);
        BandEnd[i]->setCurrentIndex(form.bands[i].end);
        BandPrice[i]->setText(form.bands[i].yen);
    }
    FieldFlat->setText(form.flat);
}

// The field is matched by the message's leading words. For example, a message beginning 「加算額」
// returns FieldAdder. Any other message is taken to be about a band: the first ticked band's start
// combo, or the first band's box when none is ticked.
QWidget *WindowPlan::fieldOf(const QString &error) const {
    const std::pair<const char *, QLineEdit *> fields[] = {
        {"損失率", FieldLoss},
        {"加算額", FieldAdder},
        {"消費税率", FieldTax},
        {"その他の従量料金", FieldOther},
        {"再エネ賦課金", FieldSurcharge},
        {"定額", FieldFlat},
    };
    for (const auto &[name, field] : fields) {
        if (error.startsWith(QString::fromUtf8(name)))
            return field;
    }
    for (std::size_t i = 0; i < BandUse.size(); ++i) {
        if (BandUse[i]->isChecked())
            return BandStart[i];
    }
    return BandUse[0];
}

void WindowPlan::OKButton_Action() {
    const PlanFormReading reading = planFromForm(form());
    if (!reading.error.isEmpty()) {
        // Refused where it was typed: nothing is written.
        m_host.showPreferenceMessage(reading.error);
        // Focus moves only when the field is visible, that is, when its page is the current one. A
        // field on another page is left alone.
        if (QWidget *field = fieldOf(reading.error); field->isVisible())
            field->setFocus();
        return;
    }
    // A failed write keeps the window open with what was typed, so OK can be tried again.
    if (!writeOwnSettings(m_host.preferencesFolder(), planSettings(reading.plan))) {
        m_host.showPreferenceMessage(QStringLiteral("料金プランを保存できませんでした。"));
        return;
    }
    // The host is told before closing so the main window shows the new plan at once.
    m_host.planChanged();
    close();
}

// m_closed lets holders, through isClosed, stop using the window. deleteLater frees it once the
// event has been handled.
void WindowPlan::closeEvent(QCloseEvent *event) {
    event->accept();
    m_closed = true;
    deleteLater();
}

} // namespace kapparo
