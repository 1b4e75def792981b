// corvana-cli tools: the tools report, as the tools information window shows it.

#include "app/cli.h"

#include "tools/toolsreport.h"

namespace crvn::cli {

int RunTools(const QStringList& args, const GlobalOptions& /*opts*/)
{
    if (!args.isEmpty()) {
        Err(QStringLiteral("corvana-cli tools: unexpected argument \"%1\" (usage: corvana-cli tools)")
                .arg(args.first()));
        return 2;
    }
    // The report's lines end in CR LF (the window and saved text); a terminal wants plain line feeds.
    QString report = BuildToolsReport(18);
    report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Out(report);
    return 0;
}

} // namespace crvn::cli
