// The dialogs of a web app's pages; see PageDialogs.h.
#include "webhost/PageDialogs.h"

#include <QDialog>
#include <QEventLoop>
#include <QInputDialog>
#include <QMessageBox>
#include <QWidget>

namespace qb::webhost {

namespace {

// Ties a dialog to the window it stands over: run() writes this property and ownerOf() reads it
// back.
constexpr const char* ownerProperty = "qbPageDialogOwner";

}  // namespace

PageDialogs::Answer PageDialogs::run(QWidget* window, Kind kind, const QString& message, const QString& text) {
    // The loop below keeps delivering events, so a page can ask again while a dialog shows; that
    // inner call ends here with accepted false and no text.
    if (window == nullptr || running_ != nullptr) return {};
    QDialog* dialog = nullptr;
    if (kind == Kind::prompt) {
        auto* input = new QInputDialog(window);
        input->setLabelText(message);
        input->setTextValue(text);
        dialog = input;
    } else {
        auto* box = new QMessageBox(kind == Kind::alert ? QMessageBox::Information : QMessageBox::Question, QString(),
                                    message, kind == Kind::alert ? QMessageBox::Ok : QMessageBox::Ok | QMessageBox::Cancel,
                                    window);
        box->setTextFormat(Qt::PlainText);
        dialog = box;
    }
    dialog->setWindowTitle(QString::fromStdString(appName_));
    // Not modal in Qt's sense: a window a modal dialog blocks never hears of its close.
    dialog->setWindowModality(Qt::NonModal);
    dialog->setProperty(ownerProperty, QVariant::fromValue(static_cast<QObject*>(window)));
    dialog->addActions(windowKeys_);

    QEventLoop loop;
    QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
    // A dialog deleted along with its parent window may never emit finished; without this second
    // way out, the loop would not return.
    QObject::connect(dialog, &QObject::destroyed, &loop, &QEventLoop::quit);
    running_ = dialog;
    owner_ = window;
    ownerClosed_ = false;
    dialog->show();
    loop.exec();

    Answer answer;
    // Null when the dialog was destroyed during the loop: the default, unaccepted answer stands
    // and nothing is left to delete.
    if (running_ != nullptr) {
        answer.accepted = !ownerClosed_ && running_->result() == QDialog::Accepted;
        // Read before the dialog is deleted. A cancelled prompt carries its text too, so accepted
        // is what tells the two apart.
        if (auto* input = qobject_cast<QInputDialog*>(running_.data())) answer.text = input->textValue();
        delete running_.data();
    }
    running_ = nullptr;
    owner_ = nullptr;
    return answer;
}

// Only ends the dialog: reject() emits finished, which stops the loop in run(), and run() then
// deletes the dialog and clears the state.
void PageDialogs::windowClosing(const QWidget* window) {
    if (running_ == nullptr || window == nullptr || owner_ != window) return;
    ownerClosed_ = true;
    running_->reject();
}

QWidget* PageDialogs::ownerOf(QWidget* window) {
    if (window == nullptr) return nullptr;
    // A window without the property yields an invalid QVariant, hence a null owner, and is
    // returned itself.
    auto* owner = qobject_cast<QWidget*>(window->property(ownerProperty).value<QObject*>());
    return owner != nullptr ? owner : window;
}

}  // namespace qb::webhost
