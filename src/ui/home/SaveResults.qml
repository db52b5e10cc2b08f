import QtQuick
import QtQuick.Dialogs
import Mosswick.Ui

// "Save results…": asks the desktop's file dialog where, then writes the
// addresses on show as CSV or JSON (by the name's ending) and tells how it went.
ChipButton {
    id: save

    required property ResultsModel results
    // The chosen file's URL; the page's dialog sets it, and tests may too.
    signal fileChosen(url file)
    // How the write went, for the page's toast.
    signal notice(string message)

    objectName: "saveResults"
    label: qsTr("Save results…")
    hint: qsTr("Write the clean IPs to a CSV or JSON file")
    enabled: results.count > 0
    opacity: enabled ? 1 : 0.4
    onClicked: {
        const dialog = dialogComponent.createObject(save);
        dialog.open();
    }
    onFileChosen: (file) => saver.save(file)

    ResultsSaver {
        id: saver
        results: save.results
        onSaved: (message) => save.notice(message)
        onFailed: (message) => save.notice(message)
    }

    Component {
        id: dialogComponent
        FileDialog {
            id: dialog
            objectName: "saveDialog"
            title: qsTr("Save results")
            fileMode: FileDialog.SaveFile
            nameFilters: [qsTr("CSV files (*.csv)"), qsTr("JSON files (*.json)")]
            defaultSuffix: selectedNameFilter.index === 1 ? "json" : "csv"
            onAccepted: {
                save.fileChosen(dialog.selectedFile);
                dialog.destroy();
            }
            onRejected: dialog.destroy()
        }
    }
}
