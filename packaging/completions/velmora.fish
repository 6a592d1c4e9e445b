# fish completion for velmora(1): the options of `velmora --help`, .json files for the task
# document (the operand or --json) and the reports, folders for the base directory, the words of the values.

# The .json files and the folders beside the value being typed, whether it follows "--name=",
# "-j" or stands alone.
function __velmora_json_files
    set -l value (commandline -ct | string replace -r -- '^(--[a-z-]+=|-[jl])' '')
    set -l folder (string match -r -- '.*/' $value)
    set -q folder[1]; or set folder ''
    for path in $folder*.json $folder*/
        echo $path
    end
end

complete -c velmora -f
complete -c velmora -n __fish_is_first_arg -a demo -d 'Run the built-in demonstration'
complete -c velmora -a '(__velmora_json_files)' -d 'The task document'
complete -c velmora -s j -l json -x -a '(__velmora_json_files)' -d 'The task document to run'
complete -c velmora -s l -l loglevel -x -a 'debug info' -d 'Diagnostic logging'
complete -c velmora -l kespbasedir -x -a '(__fish_complete_directories)' -d 'Base directory'
complete -c velmora -l report -x -a '(__velmora_json_files)' -d 'Write a JSON report of the run'
complete -c velmora -l estimate-from -x -a '(__velmora_json_files)' -d "Estimate the time left from an earlier run's report"
complete -c velmora -l console -d 'Run with no window'
complete -c velmora -l console=log -d 'Run with no window, printing every line of the log'
complete -c velmora -l notify -d 'Tell the desktop when the run ends'
complete -c velmora -l live -d 'Show each line a task writes as it comes'
complete -c velmora -l check -d 'Print what would run, without running it'
complete -c velmora -s h -l help -d 'Print the usage text and exit'
complete -c velmora -l version -d 'Print the version and exit'
