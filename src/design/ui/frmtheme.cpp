/*
 * Builds the theme editor window: three columns of framed forms whose fields are registered in
 * m_fields by column name, plus a row of buttons. Values come in through showValues, either a
 * fresh theme from Themes::newTheme or a stored one from loadTheme, and go out through values(),
 * which save() hands to Themes with the slide duration and the key being edited. The hidden label
 * m_ref holds that key, and empty text means a new theme; loading a stored theme disables
 * DisplayType until startNew or addNew enables it again. An event filter applies number rules to
 * five line edits when they lose focus and lets Delete clear the read-only file fields. Position,
 * Select Counter and the clock picker open as child windows of the editor.
 */
#include "design/ui/frmtheme.h"

#include "core/station.h"
#include "core/ui/fontlist.h"
#include "core/ui/screens.h"
#include "design/ui/colourswatch.h"
#include "design/ui/frmclock.h"
#include "design/ui/frmpos.h"
#include "design/ui/frmselcounter.h"
#include "design/ui/frmthemelist.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace parlowen {

namespace {

// The text is trimmed before parsing, so " 12 " counts as a number. The parsed value is written
// out even when parsing fails, and it is 0 then, so callers must check the returned flag before
// using it.
bool isNumber(const QString& text, double* value = nullptr) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (value)
        *value = v;
    return ok;
}

// The choices are even sizes from 2 to 50 (2, 4, …, 50), which gives 25 entries.
QStringList sizes() {
    QStringList list;
    for (int size = 2; size <= 50; size += 2)
        list << QString::number(size);
    return list;
}

// Finds the top-level main window named "frmMain" so the editor can be parented to it. It returns
// null when there is none, and the editor then becomes a parentless window.
QWidget* mainWindow() {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (qobject_cast<QMainWindow*>(w) && w->objectName() == QLatin1String("frmMain"))
            return w;
    }
    return nullptr;
}

// A form of label and field rows inside a titled frame.
QFormLayout* frame(QWidget* owner, QLayout* into, const QString& title, const char* name) {
    auto* box = new QGroupBox(title, owner);
    box->setObjectName(QString::fromLatin1(name));
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The box goes into the given column layout at once, so frames stack in the order they are
    // made.
    into->addWidget(box);
    return form;
}

} // namespace

QString frmTheme::logoFilter() {
    // The display's logo zone shows pictures, animated ones included; movies belong to the video list.
    return QStringLiteral("Jpeg Files(*.jpg *.jpeg);;GIF Files(*.gif);;PNG Files(*.png);;SVG Files(*.svg);;"
                          "All Files(*)");
}

// Unlike the logo and picture filters, this one has no "All Files" entry, so the dialog offers
// only the four picture types.
QString frmTheme::backgroundFilter() {
    return QStringLiteral("Jpeg Files(*.jpg *.jpeg);;PNG Files(*.png);;GIF Files(*.gif);;SVG Files(*.svg)");
}

QString frmTheme::pictureFilter() {
    return QStringLiteral(
        "Jpeg Files(*.jpg *.jpeg);;GIF Files(*.gif);;PNG Files(*.png);;SVG Files(*.svg);;All Files(*)");
}

// The constructor builds every frame, then the buttons, then installs the field rules, then seeds
// the hidden columns. It ends with startNew, so the form already holds fresh values before it is
// first shown.
frmTheme::frmTheme(Station& station, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_station(station)
    , m_ref(new QLabel(this)) {
    setObjectName(QStringLiteral("frmTheme"));
    setWindowTitle(QStringLiteral("Theme"));
    // This label is never shown. Its text only stores the key being edited, and reference() and
    // setReference() read and write it.
    m_ref->setObjectName(QStringLiteral("lblRef"));
    m_ref->hide();

    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* middle = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);

    QFormLayout* general = frame(this, left, QString(), "fraGeneral");
    // Each field is bound to its column name, which is the key that showValues looks up and
    // values() writes. A field left unbound, such as m_duration, is neither filled from a theme
    // nor saved with it.
    QLineEdit* name = addLine("txtName");
    bind(QStringLiteral("themename"), name);
    general->addRow(QStringLiteral("Name"), name);
    QLineEdit* colums = addLine("txtColums");
    // This field cannot be typed in, but it stays bound, so what a loaded theme puts here goes
    // back unchanged on save.
    colums->setReadOnly(true);
    bind(QStringLiteral("colums"), colums);
    general->addRow(QStringLiteral("Colums"), colums);
    QLineEdit* rows = addLine("txtRows");
    bind(QStringLiteral("rows"), rows);
    general->addRow(QStringLiteral("Rows"), rows);
    QLineEdit* widths = addLine("txtColWidth");
    bind(QStringLiteral("colwidth"), widths);
    general->addRow(QStringLiteral("Column Width"), widths);
    QLineEdit* rowHeight = addLine("txtRowHeight");
    bind(QStringLiteral("rowheight"), rowHeight);
    general->addRow(QStringLiteral("Row Height"), rowHeight);
    // addFileField returns the edit, and its parent widget is the row holding the edit and its
    // "--" button; that row is what goes into the form.
    QLineEdit* logo = addFileField("txtLogo", "cmdLogo", QStringLiteral("Logo"), &frmTheme::logoFilter);
    bind(QStringLiteral("logo"), logo);
    general->addRow(QStringLiteral("Logo"), logo->parentWidget());
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("cmbType"));
    // The list is not editable, and index 0 is "Vertical", which startNew selects. openPosition
    // compares the current text with "Vertical", and any other text gets the horizontal layout.
    m_type->addItems({QStringLiteral("Vertical"), QStringLiteral("Horrizontal")});
    bind(QStringLiteral("type"), m_type);
    general->addRow(QStringLiteral("DisplayType"), m_type);
    ColourSwatch* screenBg = addSwatch("picScreen");
    bind(QStringLiteral("screenclr"), screenBg);
    general->addRow(QStringLiteral("Screen BG"), screenBg);
    ColourSwatch* newsBg = addSwatch("picNews");
    bind(QStringLiteral("newsBG"), newsBg);
    general->addRow(QStringLiteral("News BG"), newsBg);
    QLineEdit* background = addFileField("txtBg", "cmdBg", QStringLiteral("Background"), &frmTheme::backgroundFilter);
    bind(QStringLiteral("bgimage"), background);
    general->addRow(QStringLiteral("Background"), background->parentWidget());
    QLineEdit* online = addLine("txtOnline");
    bind(QStringLiteral("onlinevideo"), online);
    general->addRow(QStringLiteral("Online Video"), online);
    QLineEdit* volume = addLine("txtVolume");
    bind(QStringLiteral("volume"), volume);
    general->addRow(QStringLiteral("Volume"), volume);
    QCheckBox* movie = addSwitch("chkMovie", QStringLiteral("Enable Movie"));
    bind(QStringLiteral("enablemovie"), movie);
    general->addRow(QString(), movie);
    // This field is not bound to a theme column. It holds the station's picture slide duration,
    // which startNew reads from the settings and save() passes to Themes separately.
    m_duration = addLine("txtDuration");
    general->addRow(QStringLiteral("Picture Slide Duration"), m_duration);

    QFormLayout* time = frame(this, middle, QStringLiteral("Time Settings"), "fraTime");
    QCheckBox* showTime = addSwitch("chkTime", QStringLiteral("Display Time"));
    bind(QStringLiteral("displaytime"), showTime);
    time->addRow(QString(), showTime);
    QComboBox* timeFont = addFontList("cmbFontTime", false);
    bind(QStringLiteral("fonttime"), timeFont);
    time->addRow(QStringLiteral("Font Name"), timeFont);
    QComboBox* timeSize = addSizeList("cmbSizeTime");
    bind(QStringLiteral("sizetime"), timeSize);
    time->addRow(QStringLiteral("Font Size"), timeSize);
    ColourSwatch* timeColour = addSwatch("picTime");
    bind(QStringLiteral("clrtime"), timeColour);
    time->addRow(QStringLiteral("ForeColor"), timeColour);
    QLineEdit* format = addLine("txtFormat");
    bind(QStringLiteral("tformat"), format);
    time->addRow(QStringLiteral("Format Time"), format);
    // The clock row is built by hand rather than through addFileField because its button opens the
    // clock picker instead of a file dialog.
    auto* clockRow = new QWidget(this);
    auto* clockLayout = new QHBoxLayout(clockRow);
    clockLayout->setContentsMargins(0, 0, 0, 0);
    auto* clockButton = new QPushButton(QStringLiteral("Select Clock"), clockRow);
    clockButton->setObjectName(QStringLiteral("cmdClock"));
    m_clock = new QLineEdit(clockRow);
    m_clock->setObjectName(QStringLiteral("txtClock"));
    m_clock->setReadOnly(true);
    m_clock->installEventFilter(this);
    // Registering m_clock as a file field lets Delete clear it and keeps the focus-out number
    // rules off it.
    m_fileFields << m_clock;
    clockLayout->addWidget(clockButton);
    clockLayout->addWidget(m_clock, 1);
    bind(QStringLiteral("clockfile"), m_clock);
    time->addRow(clockRow);
    connect(clockButton, &QPushButton::clicked, this, &frmTheme::openClock);
    QLineEdit* img1 = addFileField("txtImg1", "cmdImg1", QStringLiteral("Header img"), &frmTheme::pictureFilter);
    bind(QStringLiteral("img1"), img1);
    time->addRow(QStringLiteral("Header img"), img1->parentWidget());
    QLineEdit* img2 = addFileField("txtImg2", "cmdImg2", QStringLiteral("Detail img"), &frmTheme::pictureFilter);
    bind(QStringLiteral("img2"), img2);
    time->addRow(QStringLiteral("Detail img"), img2->parentWidget());

    QFormLayout* title = frame(this, middle, QStringLiteral("Title"), "fraTitle");
    QLineEdit* heading = addLine("txtTitle");
    bind(QStringLiteral("ttlname"), heading);
    title->addRow(QStringLiteral("Heading"), heading);
    QComboBox* titleFont = addFontList("cmbTtlFont", true);
    bind(QStringLiteral("ttlfont"), titleFont);
    title->addRow(QStringLiteral("Font Name"), titleFont);
    QComboBox* titleSize = addSizeList("cmbTtlSize");
    bind(QStringLiteral("ttlsize"), titleSize);
    title->addRow(QStringLiteral("Font Size"), titleSize);
    ColourSwatch* titleColour = addSwatch("picTtl");
    bind(QStringLiteral("ttlcolor"), titleColour);
    title->addRow(QStringLiteral("Font Color"), titleColour);
    QCheckBox* scroll = addSwitch("chkScroll", QStringLiteral("Scroll"));
    bind(QStringLiteral("scroll"), scroll);
    title->addRow(QString(), scroll);
    middle->addStretch();

    // Table Settings is built by hand because it holds its own form plus three nested frames,
    // stacked in tableLayout below that form.
    auto* tableBox = new QGroupBox(QStringLiteral("Table Settings"), this);
    tableBox->setObjectName(QStringLiteral("fraTable"));
    auto* tableLayout = new QVBoxLayout(tableBox);
    auto* tableForm = new QFormLayout;
    tableLayout->addLayout(tableForm);
    right->addWidget(tableBox);
    ColourSwatch* line = addSwatch("picLine");
    bind(QStringLiteral("linecolor"), line);
    tableForm->addRow(QStringLiteral("Line Color"), line);
    ColourSwatch* alt = addSwatch("picAlt");
    bind(QStringLiteral("altcolr"), alt);
    tableForm->addRow(QStringLiteral("Alt Row Color"), alt);
    ColourSwatch* back = addSwatch("picBack");
    bind(QStringLiteral("backgroundclr"), back);
    tableForm->addRow(QStringLiteral("BG Color"), back);
    QLineEdit* lineWidth = addLine("txtLineWidth");
    bind(QStringLiteral("linewidth"), lineWidth);
    tableForm->addRow(QStringLiteral("Line Width"), lineWidth);

    // This frame is owned by tableBox and added to tableLayout, so it nests inside Table Settings
    // rather than sitting in a column.
    QFormLayout* header = frame(tableBox, tableLayout, QStringLiteral("Header Deatils"), "fraHeader");
    QCheckBox* enableHeader = addSwitch("chkHeader", QStringLiteral("Enable Header"));
    bind(QStringLiteral("enableH"), enableHeader);
    header->addRow(QString(), enableHeader);
    QLineEdit* column1 = addLine("txtColumn1");
    bind(QStringLiteral("Column1"), column1);
    header->addRow(QStringLiteral("Column1"), column1);
    QLineEdit* column2 = addLine("txtColumn2");
    bind(QStringLiteral("Column2"), column2);
    header->addRow(QStringLiteral("Column2"), column2);
    QComboBox* headerFont = addFontList("cmbHdFont", true);
    bind(QStringLiteral("hdfont"), headerFont);
    header->addRow(QStringLiteral("Font"), headerFont);
    QComboBox* headerSize = addSizeList("cmbHdSize");
    bind(QStringLiteral("hdfntsize"), headerSize);
    header->addRow(QStringLiteral("Font Size"), headerSize);
    ColourSwatch* headerColour = addSwatch("picHdFont");
    bind(QStringLiteral("hdfntclr"), headerColour);
    header->addRow(QStringLiteral("Font Color"), headerColour);
    ColourSwatch* headerBack = addSwatch("picHdBg");
    bind(QStringLiteral("hdclrbg"), headerBack);
    header->addRow(QStringLiteral("Header BG"), headerBack);

    QFormLayout* first = frame(tableBox, tableLayout, QStringLiteral("First Column"), "fraFirst");
    QComboBox* firstFont = addFontList("cmbCrrFont", true);
    bind(QStringLiteral("fntcrr"), firstFont);
    first->addRow(QStringLiteral("Row Font"), firstFont);
    QComboBox* firstSize = addSizeList("cmbCrrSize");
    bind(QStringLiteral("sizecrr"), firstSize);
    first->addRow(QStringLiteral("Font Size"), firstSize);
    ColourSwatch* firstColour = addSwatch("picCrr");
    bind(QStringLiteral("clrcrr"), firstColour);
    first->addRow(QStringLiteral("Font Color"), firstColour);

    QFormLayout* second = frame(tableBox, tableLayout, QStringLiteral("Second Column"), "fraSecond");
    QComboBox* secondFont = addFontList("cmbValFont", true);
    bind(QStringLiteral("fntval"), secondFont);
    second->addRow(QStringLiteral("Font"), secondFont);
    QComboBox* secondSize = addSizeList("cmbValSize");
    bind(QStringLiteral("sizeval"), secondSize);
    second->addRow(QStringLiteral("Font Size"), secondSize);
    ColourSwatch* secondColour = addSwatch("picVal");
    bind(QStringLiteral("clrval"), secondColour);
    second->addRow(QStringLiteral("Font Color"), secondColour);
    right->addStretch();

    auto* buttons = new QHBoxLayout;
    // The lambda captures the buttons layout by reference and is only used in this constructor,
    // while that layout is alive.
    auto button = [&](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumSize(110, 34);
        buttons->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("Save"), "cmdSave"), &QPushButton::clicked, this, &frmTheme::save);
    connect(button(QStringLiteral("Position"), "cmdPosition"), &QPushButton::clicked, this, &frmTheme::openPosition);
    connect(button(QStringLiteral("Select Counter"), "cmdCounter"), &QPushButton::clicked, this,
            &frmTheme::openCounters);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // Only these five line edits get the focus-out rules. applyFieldRule picks the rule by object
    // name, so renaming one of them silently drops its rule.
    for (QLineEdit* ruled : {rows, rowHeight, lineWidth, volume, m_duration})
        ruled->installEventFilter(this);

    // showValues only updates unshown columns that are already keys of m_hidden. This seeding
    // therefore fixes the three columns that survive a load and that values() writes back.
    const ThemeValues fresh = Themes::newTheme();
    for (const QString& column : {QStringLiteral("bgcrr"), QStringLiteral("bgval"), QStringLiteral("videofile")})
        m_hidden.insert(column, fresh.value(column));
    startNew();
}

void frmTheme::startNew() {
    // A fresh form: readable starting values, DisplayType "Vertical" and free to change, and the station's
    // picture slide duration.
    setReference(0);
    // Clearing the flag means a later addNew starts fresh instead of keeping the values of a theme
    // deleted elsewhere.
    m_keepForNew = false;
    m_type->setEnabled(true);
    m_type->setCurrentIndex(0);
    // The duration is set before showValues, and showValues leaves it alone because it is not
    // bound.
    m_duration->setText(m_station.settings().get(keys::PictureDuration));
    showValues(Themes::newTheme());
}

void frmTheme::addNew() {
    // A new theme being typed stays as it is; the values of a theme another station deleted while it was
    // edited come back to be saved as a new theme (as the message about it says); anything else starts
    // afresh, so a new theme never inherits the last edited one's values or its locked DisplayType.
    if (isVisible() && reference() == 0)
        return;
    // This branch serves the case where save() reported Gone. The key is cleared so the next save
    // inserts, and DisplayType is unlocked, while every field keeps what was typed. For example, a
    // save returns Gone, the editor hides, then Add New is pressed: the editor is not visible, the
    // key is still nonzero, so this branch runs.
    if (m_keepForNew) {
        setReference(0);
        m_keepForNew = false;
        m_type->setEnabled(true);
        return;
    }
    startNew();
}

frmTheme::~frmTheme() = default;

// An open editor is reused; otherwise a new one is made under the main window and deleted on
// close, so the next call after a close builds a fresh one. The editor is not shown here, because
// callers follow with showEditor.
frmTheme* frmTheme::instance(Station& station) {
    if (frmTheme* open = findScreen<frmTheme>())
        return open;
    auto* editor = new frmTheme(station, mainWindow());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    return editor;
}

QLineEdit* frmTheme::addLine(const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QLineEdit* frmTheme::addFileField(const char* name, const char* buttonName, const QString& caption,
                                  QString (*filter)()) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(row);
    edit->setObjectName(QString::fromLatin1(name));
    // Set by the picker, cleared with Delete; never typed.
    edit->setReadOnly(true);
    edit->installEventFilter(this);
    auto* pick = new QPushButton(QStringLiteral("--"), row);
    pick->setObjectName(QString::fromLatin1(buttonName));
    pick->setFixedWidth(36);
    layout->addWidget(edit, 1);
    layout->addWidget(pick);
    m_fileFields << edit;
    // The filter is a function called at click time. When m_fileChooser is set it answers instead
    // of the dialog, and the dialog starts in the station's home folder. An empty answer, as on
    // cancel, leaves the field unchanged, so only Delete empties it.
    connect(pick, &QPushButton::clicked, this, [this, edit, caption, filter]() {
        const QString picked = m_fileChooser ? m_fileChooser(caption, filter())
                                             : QFileDialog::getOpenFileName(this, caption, m_station.home(), filter());
        if (!picked.isEmpty())
            edit->setText(picked);
    });
    return edit;
}

// The list is editable with NoInsert, so a typed family is shown but never added to the list.
// Registering it in m_fontLists makes showValues and values() pass its text through
// fontFamilyName.
QComboBox* frmTheme::addFontList(const char* name, bool drawsInOwnFont) {
    auto* list = new QComboBox(this);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(installedFontFamilies());
    m_fontLists << list;
    // With drawsInOwnFont set, the combo is drawn in the chosen family and keeps its own size. The
    // time font list is the one made without it.
    if (drawsInOwnFont) {
        connect(list, &QComboBox::currentTextChanged, list, [list](const QString& family) {
            QFont f = list->font();
            f.setFamily(family);
            list->setFont(f);
        });
    }
    return list;
}

QComboBox* frmTheme::addSizeList(const char* name) {
    auto* list = new QComboBox(this);
    list->setObjectName(QString::fromLatin1(name));
    // Being editable lets a size outside the list, such as 15, be typed or shown; NoInsert keeps
    // it out of the list.
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(sizes());
    return list;
}

ColourSwatch* frmTheme::addSwatch(const char* name) {
    auto* swatch = new ColourSwatch(this);
    swatch->setObjectName(QString::fromLatin1(name));
    return swatch;
}

QCheckBox* frmTheme::addSwitch(const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Binding the same column twice replaces the first field, since QHash::insert overwrites the key.
void frmTheme::bind(const QString& column, QWidget* field) {
    m_fields.insert(column, field);
}

// The fields follow the given columns one by one. A column missing from values leaves its field as
// it was, and an unbound column is kept only when it is already a key of m_hidden; all other
// unbound columns are dropped.
void frmTheme::showValues(const ThemeValues& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QWidget* field = m_fields.value(it.key());
        if (!field) {
            if (m_hidden.contains(it.key()))
                m_hidden.insert(it.key(), it.value());
            continue;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(field)) {
            edit->setText(it.value().toString());
        } else if (auto* list = qobject_cast<QComboBox*>(field)) {
            // Font lists are checked before the editable test because they are editable too, and
            // only they need the family name passed through fontFamilyName.
            if (m_fontLists.contains(list)) {
                list->setEditText(fontFamilyName(it.value().toString()));
            } else if (list->isEditable()) {
                list->setEditText(it.value().toString());
            } else {
                // A value the fixed list does not hold cannot be shown: the field keeps its choice.
                const int index = list->findText(it.value().toString());
                if (index >= 0)
                    list->setCurrentIndex(index);
            }
        } else if (auto* swatch = qobject_cast<ColourSwatch*>(field)) {
            swatch->setStored(it.value().toLongLong());
        } else if (auto* box = qobject_cast<QCheckBox*>(field)) {
            // Only exactly 1 checks the box: a stored 2 or -1 leaves it unchecked, and values()
            // then writes 0.
            box->setChecked(it.value().toLongLong() == 1);
        }
    }
}

// The result starts from m_hidden, then each bound field overwrites its column. Line edits give
// their text as it stands and check boxes give 1 or 0; the slide duration is not included.
ThemeValues frmTheme::values() const {
    ThemeValues values = m_hidden;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        QWidget* field = it.value();
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            values.insert(it.key(), edit->text());
        else if (auto* list = qobject_cast<QComboBox*>(field))
            values.insert(it.key(),
                          m_fontLists.contains(list) ? fontFamilyName(list->currentText()) : list->currentText());
        else if (auto* swatch = qobject_cast<ColourSwatch*>(field))
            values.insert(it.key(), swatch->stored());
        else if (auto* box = qobject_cast<QCheckBox*>(field))
            values.insert(it.key(), box->isChecked() ? 1 : 0);
    }
    return values;
}

// Empty text parses as 0, which is how a new theme reads.
qint64 frmTheme::reference() const {
    return m_ref->text().toLongLong();
}

// A key of 0 is stored as empty text, so reference() gives 0 for both.
void frmTheme::setReference(qint64 key) {
    m_ref->setText(key == 0 ? QString() : QString::number(key));
}

// The lock is the combo's enabled state itself. loadTheme disables it, and startNew and the
// keep-for-new branch of addNew enable it.
bool frmTheme::typeLocked() const {
    return !m_type->isEnabled();
}

void frmTheme::loadTheme() {
    if (reference() == 0 || !m_station.db())
        return;
    // The result is either an error, which is reported, or an optional row. An empty row means the
    // theme does not exist, and then the form and the key stay as they are.
    const auto loaded = Themes(*m_station.db()).load(reference());
    if (!loaded) {
        m_station.prompt().message(QStringLiteral("The theme could not be read: %1").arg(loaded.error()), {},
                                   Prompt::Icon::Critical);
        return;
    }
    if (!loaded->has_value())
        return;
    // Once a stored theme is shown, values kept from a Gone save are no longer offered to addNew.
    m_keepForNew = false;
    m_type->setEnabled(false);
    showValues(**loaded);
}

void frmTheme::showEditor() {
    // The "parlowenClosing" property is cleared before showing, so a reused editor no longer
    // carries the mark set by closeEvent.
    setProperty("parlowenClosing", false);
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void frmTheme::setClockFile(const QString& fileName) {
    m_clock->setText(fileName);
}

void frmTheme::save() {
    if (!m_station.db()) {
        m_station.prompt().message(QStringLiteral("The database is not connected"), {}, Prompt::Icon::Critical);
        return;
    }
    // The settings and the duration text go along with the key and the values, and the returned
    // kind decides what follows.
    const ThemeSave saved =
        Themes(*m_station.db()).save(m_station.settings(), m_duration->text(), reference(), values());
    // Refused and Failed keep the editor open with everything typed. Gone, Inserted and Updated go
    // on to refresh the list and hide the editor.
    switch (saved.kind) {
    case ThemeSave::Kind::Refused:
        m_station.prompt().message(saved.text);
        return;
    case ThemeSave::Kind::Failed:
        // The database's word; the editor stays with everything typed.
        m_station.prompt().message(QStringLiteral("The theme could not be saved: %1").arg(saved.text), {},
                                   Prompt::Icon::Critical);
        return;
    case ThemeSave::Kind::Gone:
        // Nothing was written: say so rather than let the save pass for done. The editor keeps the values,
        // so "Add New" brings them back to be saved as a new theme.
        m_station.prompt().message(goneMessage());
        // This flag is what lets addNew's keep-for-new branch bring these values back instead of
        // starting afresh.
        m_keepForNew = true;
        break;
    case ThemeSave::Kind::Inserted:
    case ThemeSave::Kind::Updated:
        break;
    }
    // openList shows the list, creating it if needed, and refill re-reads the stored themes so the
    // save appears there.
    frmThemeList::openList(m_station)->refill();
    // The editor is hidden rather than closed, so it is not deleted. instance later returns it
    // with its state, including m_keepForNew after a Gone save.
    hide();
}

// A rule only replaces text that is not a number or is out of range. For example, Volume "12"
// becomes "5" and "abc" becomes "5". Line Width "0.5" is below 1 and becomes "1". Rows "" becomes
// "2", but Rows "-3" stays because it is a number.
void frmTheme::applyFieldRule(QLineEdit* field) {
    double n = 0;
    const bool number = isNumber(field->text(), &n);
    const QString name = field->objectName();
    if (name == QLatin1String("txtRows") && !number)
        field->setText(QStringLiteral("2"));
    else if (name == QLatin1String("txtRowHeight") && !number)
        field->setText(QStringLiteral("200"));
    else if (name == QLatin1String("txtLineWidth") && (!number || n < 1))
        field->setText(QStringLiteral("1"));
    else if (name == QLatin1String("txtVolume") && (!number || n > 10))
        field->setText(QStringLiteral("5"));
    else if (name == QLatin1String("txtDuration") && !number)
        field->setText(QStringLiteral("5"));
}

// The filter is installed only on the five ruled fields and the file fields. On the ruled ones a
// focus loss applies the rule; on the file ones Delete empties the field.
bool frmTheme::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && event->type() == QEvent::FocusOut && !m_fileFields.contains(field))
        applyFieldRule(field);
    if (field && event->type() == QEvent::KeyPress && m_fileFields.contains(field) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        field->clear();
        // Returning true consumes the key press, so the read-only edit never receives it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// With WA_DeleteOnClose the editor is deleted after this, so the next instance call builds a new
// one.
void frmTheme::closeEvent(QCloseEvent* event) {
    markScreenClosing(this);
    QWidget::closeEvent(event);
}

// Like openCounters, this refuses a theme with key 0 because the layout belongs to a stored theme.
void frmTheme::openPosition() {
    const qint64 key = reference();
    if (key == 0) {
        m_station.prompt().message(saveFirstMessage());
        return;
    }
    // The designer is opened per use: one for this theme at a time.
    if (frmPos* open = findChild<frmPos*>())
        open->close();
    // The designer is a child of the editor, so it is deleted with the editor at the latest.
    auto* designer = new frmPos(m_station, this);
    designer->setAttribute(Qt::WA_DeleteOnClose);
    designer->setThemeKey(key);
    designer->load();
    // The layout is chosen after load, from the combo's current text. For a loaded theme that text
    // cannot change, because loadTheme disables the combo.
    if (m_type->currentText() == QLatin1String("Vertical"))
        designer->layoutVertical();
    else
        designer->layoutHorizontal();
    designer->show();
    designer->raise();
    designer->activateWindow();
}

void frmTheme::openCounters() {
    const qint64 key = reference();
    if (key == 0) {
        m_station.prompt().message(saveFirstMessage());
        return;
    }
    if (frmSelCounter* open = findChild<frmSelCounter*>())
        open->close();
    // The counter screen takes the key at construction and keeps it, so it is replaced rather than
    // reused when opened again.
    auto* screen = new frmSelCounter(m_station, key, this);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->show();
    screen->raise();
    screen->activateWindow();
}

// Unlike the designer and the counter screen, an open clock picker is reused, so its selected
// signal is connected only once. A new picker is made only after the last one closed and was
// deleted.
void frmTheme::openClock() {
    frmClock* picker = findChild<frmClock*>();
    if (!picker) {
        picker = new frmClock(m_station, this);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        // A chosen clock file lands in m_clock through setClockFile.
        connect(picker, &frmClock::selected, this, &frmTheme::setClockFile);
    }
    picker->show();
    picker->raise();
    picker->activateWindow();
}

} // namespace parlowen
