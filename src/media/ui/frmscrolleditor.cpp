/*
 * Main window for writing one strip message: a rich-text editor over a MessageDocument, with
 * controls for font, size, style, colour, direction, activity and speed, and a plain "Unicode
 * News" line as an alternative. edit(key) loads a row through ScrollNews into the controls.
 * store() strips markup characters from the document, uses the formatted text or else the Unicode
 * line as the message, and saves it under m_key, where 0 inserts. Menus and toolbars share the
 * QActions built in buildMenus, and formatting goes through mergeFormat so it reaches both the
 * selection and text typed next. Closing asks about unsaved text and, after a save, opens and
 * refills the list.
 */
#include "media/ui/frmscrolleditor.h"

#include "core/grid.h"
#include "core/settings.h"
#include "core/station.h"
#include "core/ui/fontlist.h"
#include "core/ui/screens.h"
#include "media/scrollnews.h"
#include "media/ui/frmscroll.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QVBoxLayout>

namespace parlowen {

namespace {

// The "\r\n" puts the question on a second line of the prompt.
QString untitledQuestion() {
    return QStringLiteral("The text in the untitled file has changed.") + QStringLiteral("\r\n") +
           QStringLiteral("Do you want to save the changes ?");
}

QString editorTitle() {
    return QStringLiteral(" Scroll Editor.");
}

// The message's document: pictures, style sheets and other resources it names are never fetched, so a
// stored or opened document cannot read files of this computer or reach out to the network.
class MessageDocument final : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

} // namespace

// The colour chooser is kept as a function that opens the standard colour dialog over this window;
// chooseColour calls only through it.
frmScrollEditor::frmScrollEditor(Station& station, QWidget* parent)
    : QMainWindow(parent)
    , m_station(station)
    , m_chooseColor([this](const QColor& current) { return QColorDialog::getColor(current, this); })
    , m_rtf(new QTextEdit(this))
    , m_cmbFont(new QComboBox(this))
    , m_cmbSize(new QComboBox(this))
    , m_cmbStyle(new QComboBox(this))
    , m_swatch(new QLabel(this))
    , m_txtUnicode(new QLineEdit(this))
    , m_cmbDirection(new QComboBox(this))
    , m_chkActive(new QCheckBox(QStringLiteral("Active"), this))
    , m_cmbSpeed(new QComboBox(this))
    , m_docName(new QLabel(this)) {
    setObjectName(QStringLiteral("frmScrollEditor"));
    setWindowTitle(editorTitle());
    setWindowFlag(Qt::Window);
    m_rtf->setObjectName(QStringLiteral("rtfText"));
    // The document is parented to the edit, so it is deleted with it.
    m_rtf->setDocument(new MessageDocument(m_rtf));
    m_rtf->setAcceptRichText(true);
    m_cmbFont->setObjectName(QStringLiteral("cmbFont"));
    m_cmbSize->setObjectName(QStringLiteral("cmbSize"));
    // Sizes and speeds can be typed as well as picked; NoInsert keeps typed values out of the
    // lists.
    m_cmbSize->setEditable(true);
    m_cmbSize->setInsertPolicy(QComboBox::NoInsert);
    m_cmbStyle->setObjectName(QStringLiteral("cmbStyle"));
    m_cmbStyle->addItems(
        {QStringLiteral("Normal"), QStringLiteral("Heading1"), QStringLiteral("Heading2"), QStringLiteral("Heading3")});
    m_cmbStyle->setCurrentIndex(-1);
    m_swatch->setObjectName(QStringLiteral("picColor"));
    m_swatch->setFixedSize(24, 24);
    // autoFillBackground lets the palette's Window colour paint the swatch; setSwatch changes only
    // that colour.
    m_swatch->setAutoFillBackground(true);
    m_txtUnicode->setObjectName(QStringLiteral("txtUnicode"));
    m_cmbDirection->setObjectName(QStringLiteral("cmbDirection"));
    m_cmbDirection->addItems({QStringLiteral("Left"), QStringLiteral("Right")});
    m_chkActive->setObjectName(QStringLiteral("chkActive"));
    m_chkActive->setChecked(true);
    m_cmbSpeed->setObjectName(QStringLiteral("cmbSpeed"));
    m_cmbSpeed->setEditable(true);
    m_cmbSpeed->setInsertPolicy(QComboBox::NoInsert);
    m_cmbSpeed->addItems({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40"),
                          QStringLiteral("50"), QStringLiteral("70"), QStringLiteral("80"), QStringLiteral("90")});
    m_docName->setObjectName(QStringLiteral("lblDocument"));

    auto* central = new QWidget(this);
    auto* controls = new QGridLayout;
    controls->addWidget(new QLabel(QStringLiteral("Font"), central), 0, 0);
    controls->addWidget(m_cmbFont, 0, 1);
    controls->addWidget(new QLabel(QStringLiteral("Size"), central), 0, 2);
    controls->addWidget(m_cmbSize, 0, 3);
    controls->addWidget(new QLabel(QStringLiteral("Style"), central), 0, 4);
    controls->addWidget(m_cmbStyle, 0, 5);
    controls->addWidget(m_swatch, 0, 6);
    controls->addWidget(new QLabel(QStringLiteral("Unicode News"), central), 1, 0);
    controls->addWidget(m_txtUnicode, 1, 1, 1, 6);
    controls->addWidget(new QLabel(QStringLiteral("Direction"), central), 2, 0);
    controls->addWidget(m_cmbDirection, 2, 1);
    controls->addWidget(m_chkActive, 2, 2);
    controls->addWidget(new QLabel(QStringLiteral("Speed"), central), 2, 4);
    controls->addWidget(m_cmbSpeed, 2, 5);
    auto* layout = new QVBoxLayout(central);
    layout->addLayout(controls);
    layout->addWidget(m_rtf, 1);
    setCentralWidget(central);
    statusBar()->addPermanentWidget(m_docName);
    m_docName->setText(QStringLiteral("Untitled - File not saved"));

    buildMenus();

    // The speed box shows the stored speed; because the box is editable, a stored value missing
    // from its list still shows.
    m_cmbSpeed->setCurrentText(m_station.settings().get(keys::EditorScrollSpeed));
    m_cmbDirection->setCurrentText(QStringLiteral("Left"));
    setSwatch(Qt::black);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // The width is the available width less twipsToPixels(1000), but at least 640; the height
        // is at most 560 and at most the available height.
        resize(std::max(640, available.width() - twipsToPixels(1000)), std::min(560, available.height()));
    }
    m_station.openConnection();
    // fillLists runs before any document is loaded, so the Arial 20 defaults it sets do not
    // override what loadDocument or a later edit puts in.
    fillLists();
    // A document named on the program's command line is loaded when the editor opens; one that cannot be
    // read leaves the editor empty.
    if (const QString named = m_station.values().commandLineDocument; !named.isEmpty())
        loadDocument(named, false);

    connect(m_cmbFont, &QComboBox::textActivated, this, &frmScrollEditor::applyFont);
    // A size picked from the list also changes the Unicode line; a size typed and confirmed with
    // Enter changes only the document.
    connect(m_cmbSize, &QComboBox::textActivated, this, [this](const QString& size) { applySize(size, true); });
    connect(m_cmbSize->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { applySize(m_cmbSize->currentText(), false); });
    connect(m_cmbStyle, &QComboBox::activated, this, &frmScrollEditor::applyStyle);
    // A speed is saved to the settings as soon as it is picked or entered, not only with the
    // message.
    connect(m_cmbSpeed, &QComboBox::textActivated, this, &frmScrollEditor::speedChosen);
    connect(m_cmbSpeed->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { speedChosen(m_cmbSpeed->currentText()); });
}

QAction* frmScrollEditor::addAction(QMenu* menu, const QString& caption, const char* name,
                                    const std::function<void()>& run) {
    // run is connected with the editor as context, so the connection ends when the editor is
    // destroyed.
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, run);
    return a;
}

void frmScrollEditor::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* newAction = addAction(file, QStringLiteral("&New"), "mnuNew", [this] { newText(); });
    QAction* openAction = addAction(file, QStringLiteral("&Open ..."), "mnuOpen", [this] { openDocument(); });
    QAction* saveAction = addAction(file, QStringLiteral("&Save"), "mnuSave", [this] { save(); });
    addAction(file, QStringLiteral("&Print"), "mnuPrint", [this] { printDocument(); });
    file->addSeparator();
    // Closes the editor only: ending the whole program from here would stop a running display.
    addAction(file, QStringLiteral("E&xit"), "mnuExit", [this] { close(); });

    QMenu* editMenu = menuBar()->addMenu(QStringLiteral("&Edit"));
    QAction* undo = addAction(editMenu, QStringLiteral("Undo"), "mnuUndo", [this] { m_rtf->undo(); });
    QAction* cut = addAction(editMenu, QStringLiteral("C&ut"), "mnuCut", [this] { m_rtf->cut(); });
    QAction* copy = addAction(editMenu, QStringLiteral("&Copy"), "mnuCopy", [this] { m_rtf->copy(); });
    QAction* paste = addAction(editMenu, QStringLiteral("&Paste"), "mnuPaste", [this] { m_rtf->paste(); });
    QAction* del = addAction(editMenu, QStringLiteral("&Delete"), "mnuDelete",
                             [this] { m_rtf->textCursor().removeSelectedText(); });
    addAction(editMenu, QStringLiteral("&Select All"), "mnuSelectAll", [this] { m_rtf->selectAll(); });
    editMenu->addSeparator();
    addAction(editMenu, QStringLiteral("&Find"), "mnuFind", [this] { findText(false); });
    addAction(editMenu, QStringLiteral("Find &Next"), "mnuFindNext", [this] { findText(true); });
    addAction(editMenu, QStringLiteral("Replace"), "mnuReplace", [this] { replaceText(false); });
    addAction(editMenu, QStringLiteral("Remove && Replace"), "mnuRemove", [this] { replaceText(true); });

    QMenu* format = menuBar()->addMenu(QStringLiteral("Fo&rmat"));
    QAction* bold = addAction(format, QStringLiteral("&Bold"), "mnuBold", [this] {
        // Bold toggles on the weight at the cursor: anything lighter than Bold turns bold,
        // otherwise it turns normal.
        const bool on = m_rtf->fontWeight() < QFont::Bold;
        mergeFormat([on](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    });
    QAction* italic = addAction(format, QStringLiteral("&Italic"), "mnuItalic", [this] {
        const bool on = !m_rtf->fontItalic();
        mergeFormat([on](QTextCharFormat& f) { f.setFontItalic(on); });
    });
    QAction* underline = addAction(format, QStringLiteral("&Underline"), "mnuUnderline", [this] {
        const bool on = !m_rtf->fontUnderline();
        mergeFormat([on](QTextCharFormat& f) { f.setFontUnderline(on); });
    });
    QAction* strike = addAction(format, QStringLiteral("&Strikeout"), "mnuStrikeout", [this] {
        // QTextEdit has no getter for strikeout, so it is read from the current character format.
        const bool on = !m_rtf->currentCharFormat().fontStrikeOut();
        mergeFormat([on](QTextCharFormat& f) { f.setFontStrikeOut(on); });
    });
    QAction* bullets = addAction(format, QStringLiteral("&Bullets"), "mnuBullets", [this] {
        QTextCursor cursor = m_rtf->textCursor();
        // A paragraph already in a list leaves it and has its indent reset to 0, so Bullets
        // toggles; otherwise a disc list is created.
        if (QTextList* list = cursor.currentList()) {
            list->remove(cursor.block());
            QTextBlockFormat block = cursor.blockFormat();
            block.setIndent(0);
            cursor.setBlockFormat(block);
        } else {
            cursor.createList(QTextListFormat::ListDisc);
        }
    });
    QMenu* paragraph = format->addMenu(QStringLiteral("&Paragraph"));
    // AlignAbsolute keeps left and right literal in right-to-left text; centring needs no such
    // flag.
    QAction* left = addAction(paragraph, QStringLiteral("Left Align"), "mnuLeft",
                              [this] { m_rtf->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); });
    QAction* center = addAction(paragraph, QStringLiteral("Center Align"), "mnuCenter",
                                [this] { m_rtf->setAlignment(Qt::AlignHCenter); });
    QAction* right = addAction(paragraph, QStringLiteral("Right Align"), "mnuRight",
                               [this] { m_rtf->setAlignment(Qt::AlignRight | Qt::AlignAbsolute); });
    addAction(format, QStringLiteral("Font ..."), "mnuFont", [this] {
        bool ok = false;
        // The dialog starts from the font at the cursor; cancelling changes nothing.
        const QFont chosen = QFontDialog::getFont(&ok, m_rtf->currentFont(), this);
        if (ok)
            mergeFormat([chosen](QTextCharFormat& f) { f.setFont(chosen); });
    });
    QMenu* wordCase = format->addMenu(QStringLiteral("Word Case"));
    addAction(wordCase, QStringLiteral("Upper Case"), "mnuUpper", [this] {
        QTextCursor cursor = m_rtf->textCursor();
        // Only a selection changes case; without one nothing happens.
        if (cursor.hasSelection())
            cursor.insertText(cursor.selectedText().toUpper());
    });
    addAction(wordCase, QStringLiteral("Lower Case"), "mnuLower", [this] {
        QTextCursor cursor = m_rtf->textCursor();
        if (cursor.hasSelection())
            cursor.insertText(cursor.selectedText().toLower());
    });
    QMenu* colour = format->addMenu(QStringLiteral("Colour"));
    QAction* fore = addAction(colour, QStringLiteral("&Fore Colour"), "mnuForeColour", [this] { chooseColour(); });
    addAction(format, QStringLiteral("Tabs ..."), "mnuTabs", [this] {
        // The tab stop is held in pixels and shown in points, where points = pixels × 72 / logical
        // dpi; 80 px at 96 dpi shows as 60.
        const auto width = m_station.prompt().input(QStringLiteral("Tab width in points"), windowTitle(),
                                                    QString::number(m_rtf->tabStopDistance() * 72 / logicalDpiX()));
        bool ok = false;
        const double points = width ? width->toDouble(&ok) : 0;
        // A cancelled prompt, text that is not a number, or a width of zero or less keeps the old
        // distance.
        if (ok && points > 0)
            m_rtf->setTabStopDistance(points * logicalDpiX() / 72);
    });

    QToolBar* standard = addToolBar(QStringLiteral("Standard"));
    standard->setObjectName(QStringLiteral("tbStandard"));
    // The toolbars reuse the menu's actions, so a button and its menu entry run the same code.
    for (QAction* a : {newAction, openAction, saveAction, cut, copy, paste, del, undo})
        standard->addAction(a);
    QToolBar* formatting = addToolBar(QStringLiteral("Format"));
    formatting->setObjectName(QStringLiteral("tbFormat"));
    for (QAction* a : {bold, italic, underline, strike, fore, bullets, left, center, right})
        formatting->addAction(a);
}

void frmScrollEditor::fillLists() {
    statusBar()->showMessage(QStringLiteral("Please Wait... (Loading Fonts)"));
    m_cmbFont->addItems(installedFontFamilies());
    // Sizes 2 to 100 in steps of 2, giving 50 entries.
    for (int size = 2; size <= 100; size += 2)
        m_cmbSize->addItem(QString::number(size));
    statusBar()->clearMessage();
    // Arial and 20 points, in the list even where the font database names Arial's substitute only.
    if (m_cmbFont->findText(QStringLiteral("Arial")) < 0)
        m_cmbFont->insertItem(0, QStringLiteral("Arial"));
    m_cmbFont->setCurrentText(QStringLiteral("Arial"));
    m_cmbSize->setCurrentText(QStringLiteral("20"));
    // The document's default font and the typing font are both Arial 20, matching the boxes, so
    // controls and text agree before anything is chosen.
    QFont base(QStringLiteral("Arial"));
    base.setPointSize(20);
    m_rtf->document()->setDefaultFont(base);
    m_rtf->setCurrentFont(base);
}

void frmScrollEditor::mergeFormat(const std::function<void(QTextCharFormat&)>& change) {
    // The format holds only the properties the change sets, so merging leaves every other property
    // of the text as it is.
    QTextCharFormat format;
    change(format);
    QTextCursor cursor = m_rtf->textCursor();
    // The change is merged into the selection and into the current format, so text typed next also
    // gets it.
    cursor.mergeCharFormat(format);
    m_rtf->mergeCurrentCharFormat(format);
}

void frmScrollEditor::applyFont(const QString& family) {
    mergeFormat([family](QTextCharFormat& f) { f.setFontFamilies({family}); });
    // The Unicode line shows the chosen family too, since its text is saved when the document is
    // empty.
    QFont unicode = m_txtUnicode->font();
    unicode.setFamily(family);
    m_txtUnicode->setFont(unicode);
}

void frmScrollEditor::applySize(const QString& size, bool toUnicode) {
    bool ok = false;
    const double points = size.trimmed().toDouble(&ok);
    // A size that is not a number, is zero or less, or is above 1638 points is ignored; "12.5" is
    // taken as 12.5 points.
    if (!ok || points <= 0 || points > 1638)
        return;
    mergeFormat([points](QTextCharFormat& f) { f.setFontPointSize(points); });
    if (toUnicode) {
        QFont unicode = m_txtUnicode->font();
        unicode.setPointSizeF(points);
        m_txtUnicode->setFont(unicode);
    }
}

void frmScrollEditor::applyStyle(int index) {
    struct Style {
        double points;
        bool bold;
    };
    // Indexes follow the style box: Normal is 8 pt, Heading1 16 pt bold, Heading2 14 pt bold and
    // Heading3 13 pt bold.
    static const Style styles[] = {{8, false}, {16, true}, {14, true}, {13, true}};
    // Index -1 (nothing chosen) or any index beyond the table does nothing.
    if (index < 0 || index > 3)
        return;
    const Style s = styles[index];
    mergeFormat([s](QTextCharFormat& f) {
        f.setFontPointSize(s.points);
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    });
}

void frmScrollEditor::setSwatch(const QColor& color) {
    // The swatch colour is where the colour chooser starts, and it is the colour saved for a
    // message taken from the Unicode line.
    m_swatchColor = color;
    QPalette palette = m_swatch->palette();
    palette.setColor(QPalette::Window, color);
    m_swatch->setPalette(palette);
}

void frmScrollEditor::chooseColour() {
    const QColor chosen = m_chooseColor(m_swatchColor);
    // A cancelled chooser gives an invalid colour, which leaves the text and the swatch as they
    // were.
    if (!chosen.isValid())
        return;
    mergeFormat([chosen](QTextCharFormat& f) { f.setForeground(chosen); });
    setSwatch(chosen);
}

void frmScrollEditor::speedChosen(const QString& speed) {
    bool ok = false;
    const int value = speed.trimmed().toInt(&ok);
    // The strip's step is a count of twips per tick: only a positive whole number is stored.
    if (ok && value > 0)
        m_station.settings().save(keys::EditorScrollSpeed, QString::number(value));
}

void frmScrollEditor::edit(qint64 key) {
    // The key is kept even when nothing loads, so a later save updates that row, or inserts one
    // for 0.
    m_key = key;
    if (key == 0)
        return;
    const auto db = m_station.sharedDb();
    if (!db)
        return;
    const auto loaded = ScrollNews(*db).load(key);
    if (!loaded) {
        m_station.prompt().message(loaded.error(), {}, Prompt::Icon::Critical);
        return;
    }
    // When the message was deleted meanwhile, the editor keeps its contents and the key; saving
    // then reports that the message has gone.
    if (!loaded->has_value())
        return;
    const ScrollMessage& m = **loaded;
    // The stored rich text is read as HTML only when it looks like markup; otherwise it is taken
    // as plain text, and its characters show as they are.
    if (Qt::mightBeRichText(m.rich))
        m_rtf->setHtml(m.rich);
    else
        m_rtf->setPlainText(m.rich);
    m_cmbFont->setCurrentText(m.font);
    m_cmbSize->setCurrentText(m.size);
    // The stored colour sets both the swatch and the Unicode line's text colour.
    setSwatch(colorFromStored(m.color));
    QFont unicode = m_txtUnicode->font();
    unicode.setFamily(m.font);
    // A size that is not a whole number, such as "12.5" or "", keeps the line's current point
    // size.
    if (const int points = m.size.toInt(); points > 0)
        unicode.setPointSize(points);
    m_txtUnicode->setFont(unicode);
    QPalette palette = m_txtUnicode->palette();
    palette.setColor(QPalette::Text, colorFromStored(m.color));
    m_txtUnicode->setPalette(palette);
    m_txtUnicode->setText(m.message);
    m_chkActive->setChecked(m.active);
    // A direction other than those in the box leaves the box as it was.
    if (m_cmbDirection->findText(m.direction) >= 0)
        m_cmbDirection->setCurrentText(m.direction);
    // Loading is not an edit: the flag is cleared so that closing right away does not ask (setText
    // already clears the Unicode line's flag).
    m_rtf->document()->setModified(false);
}

void frmScrollEditor::newText() {
    // Only "No" clears: the changes are not thrown away unless the user says so.
    if (m_rtf->document()->isModified() && m_station.prompt().ask(untitledQuestion()))
        return;
    // Clearing leaves m_key as it is, so a later save still writes to the same row.
    m_rtf->clear();
    m_rtf->document()->setModified(false);
}

void frmScrollEditor::save() {
    // The editor closes only after a save that wrote; an empty message or a failure keeps it open.
    if (store() == Stored::Written)
        close();
}

frmScrollEditor::Stored frmScrollEditor::store() {
    // The characters of markup are taken out where they stand, so the rest keeps its formatting.
    QTextDocument* doc = m_rtf->document();
    for (const QString& mark : {QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("/")}) {
        // The marks are removed from the editor's own document, so the shown text also loses them.
        QTextCursor found = doc->find(mark);
        while (!found.isNull()) {
            found.removeSelectedText();
            // Each search starts at the cursor left where the removed mark stood, so no mark is
            // skipped.
            found = doc->find(mark, found);
        }
    }
    const QString formatted = m_rtf->toPlainText();
    const QString unicode = m_txtUnicode->text();
    // With both texts empty nothing is saved and no message is shown.
    if (formatted.isEmpty() && unicode.isEmpty())
        return Stored::Empty;
    const auto db = m_station.sharedDb();
    if (!db) {
        m_station.prompt().message(QStringLiteral("The database connection is not open"), {}, Prompt::Icon::Critical);
        return Stored::Failed;
    }

    ScrollMessage m;
    // The formatted text takes precedence; the Unicode line is saved only when the document has no
    // text.
    if (!formatted.isEmpty()) {
        m.message = formatted;
        // The colour is the text colour at the cursor, or black when that is not set.
        m.color = colorToStored(m_rtf->textColor().isValid() ? m_rtf->textColor() : QColor(Qt::black));
        // A cursor after the first character reads that character's format, so bold and italic
        // come from the start of the message.
        QTextCursor first(doc);
        first.movePosition(QTextCursor::NextCharacter);
        const QFont font = first.charFormat().font();
        m.bold = font.bold();
        m.italic = font.italic();
    } else {
        m.message = unicode;
        m.color = colorToStored(m_swatchColor);
        m.bold = m_txtUnicode->font().bold();
        m.italic = m_txtUnicode->font().italic();
    }
    // The HTML is stored whichever text became the message, so reopening brings back the document.
    m.rich = m_rtf->toHtml();
    m.active = m_chkActive->isChecked();
    m.font = fontFamilyName(m_cmbFont->currentText());
    // The size is stored as typed; ScrollNews::save stores a non-number as none.
    m.size = m_cmbSize->currentText();
    m.direction = m_cmbDirection->currentText();
    const SaveOutcome saved = ScrollNews(*db).save(m_key, m);
    if (!saved.ok()) {
        // Nothing typed is lost: the editor stays open with the text.
        m_station.prompt().message(saved.text, {}, Prompt::Icon::Critical);
        return Stored::Failed;
    }
    // For a new message, the value in the speed box is also written to the settings.
    if (m_key == 0)
        speedChosen(m_cmbSpeed->currentText());
    // Once m_saved is set, hasUnsavedText reports false and closeEvent refills the list.
    m_saved = true;
    return Stored::Written;
}

bool frmScrollEditor::hasUnsavedText() const {
    // A change in either the document or the Unicode line counts as unsaved text.
    return !m_saved && (m_rtf->document()->isModified() || m_txtUnicode->isModified());
}

void frmScrollEditor::openDocument() {
    const QString file = QFileDialog::getOpenFileName(
        this, QStringLiteral("Open"), QString(),
        QStringLiteral("Formatted Text (*.html *.htm);;Text Documents (*.txt);;All Files (*)"));
    // An empty name means the dialog was cancelled.
    if (file.isEmpty())
        return;
    loadDocument(file, true);
}

bool frmScrollEditor::loadDocument(const QString& file, bool sayWhyNot) {
    QFile in(file);
    // A document is a small text; anything that is not a regular file, or is larger, is not read.
    constexpr qint64 largest = 4 * 1024 * 1024;
    const QFileInfo info(file);
    // Directories, missing files, files over 4 MiB and files that fail to open all return false;
    // only a caller passing sayWhyNot gets a message.
    if (!info.isFile() || info.size() > largest || !in.open(QIODevice::ReadOnly)) {
        if (sayWhyNot)
            m_station.prompt().message(QStringLiteral("The document %1 could not be opened").arg(file), {},
                                       Prompt::Icon::Critical);
        return false;
    }
    // read(largest) caps how much is read, and the bytes are decoded as UTF-8.
    const QString text = QString::fromUtf8(in.read(largest));
    if (Qt::mightBeRichText(text))
        m_rtf->setHtml(text);
    else
        m_rtf->setPlainText(text);
    m_rtf->document()->setModified(false);
    // The caption gets only the file's name, without its folder.
    setDocumentName(info.fileName());
    return true;
}

void frmScrollEditor::setDocumentName(const QString& name) {
    // The caption names the document after " - "; an editor without one says so in its status line.
    m_documentName = name;
    setWindowTitle(name.isEmpty() ? editorTitle() : editorTitle() + QStringLiteral(" - ") + name);
    m_docName->setText(name.isEmpty() ? QStringLiteral("Untitled - File not saved") : QString());
}

void frmScrollEditor::printDocument() {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    // The document is printed only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted)
        m_rtf->print(&printer);
}

void frmScrollEditor::findText(bool again) {
    // Find always asks; Find Next asks only when nothing has been searched yet, and otherwise
    // reuses the last text.
    if (!again || m_findText.isEmpty()) {
        const auto typed = m_station.prompt().input(QStringLiteral("Find what:"), windowTitle(), m_findText);
        if (!typed || typed->isEmpty())
            return;
        m_findText = *typed;
    }
    // QTextEdit::find searches forward from the cursor and selects the match, so Find Next
    // continues after it; past the last match it reports not found.
    if (!m_rtf->find(m_findText))
        m_station.prompt().message(QStringLiteral("\"%1\" was not found").arg(m_findText));
}

void frmScrollEditor::replaceText(bool removeOnly) {
    // The prompt starts from the last search text; cancelling or giving an empty text stops.
    const auto what = m_station.prompt().input(QStringLiteral("Find what:"), windowTitle(), m_findText);
    if (!what || what->isEmpty())
        return;
    m_findText = *what;
    QString with;
    // For Remove & Replace no second question is asked, and matches are replaced by an empty
    // string.
    if (!removeOnly) {
        const auto replacement = m_station.prompt().input(QStringLiteral("Replace with:"), windowTitle());
        // Cancelling the replacement stops, but an empty replacement is accepted and removes the
        // matches.
        if (!replacement)
            return;
        with = *replacement;
    }
    QTextDocument* doc = m_rtf->document();
    QTextCursor edit(doc);
    // One edit block makes all the replacements a single undo step.
    edit.beginEditBlock();
    QTextCursor found = doc->find(m_findText);
    while (!found.isNull()) {
        // The next search starts after the inserted text, so a replacement that contains the
        // search text is not matched again.
        found.insertText(with);
        found = doc->find(m_findText, found);
    }
    edit.endEditBlock();
}

void frmScrollEditor::closeEvent(QCloseEvent* event) {
    // Typed text is not thrown away without asking, as "&New" asks: Yes saves it (and stays open when it
    // cannot be saved), No closes without it.
    if (hasUnsavedText() && m_station.prompt().ask(untitledQuestion()) && store() == Stored::Failed) {
        event->ignore();
        return;
    }
    markScreenClosing(this);
    // The list shows the message as saved; it is opened for it when it was closed.
    if (m_saved)
        openScreen<frmScroll>(m_station, parentWidget())->fill();
    QMainWindow::closeEvent(event);
}

} // namespace parlowen
