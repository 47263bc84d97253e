export { CommandError, invoke, invokeItems } from './invoke';
export type {
  AnswerOf,
  ArgsOf,
  CommandAnswers,
  CommandArgs,
  CommandName,
  Invoke,
  InvokeItems,
  InvokeOptions,
  ItemsCommand,
  RawBody,
} from './invoke';
export type { ConvertItems } from './jsonStream';
export { listen, listenInShell } from './events';
export { fetchFile, fileUrl } from './files';
export { runningInShell, windowLabel, pathStyle, shellInfo } from './shell';
export type { PathStyle, ShellInfo } from './shell';
