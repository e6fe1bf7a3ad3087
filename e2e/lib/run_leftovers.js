// Run by run.sh once the tests are done: ends whatever of the run is still
// running (every process of the run inherits VESKOR_E2E_RUN) and waits until
// none of it runs, so the run's scratch folder can go. The keyring daemon and
// the services the session bus started are expected here; a process a test
// started (it carries a test's own mark) is not: it is named, and the exit
// status is 1.
import { ProcessTree } from './process_tree.js';

const mark = process.env.VESKOR_E2E_RUN;
if (!mark) throw new Error('VESKOR_E2E_RUN names the run');

const run = new ProcessTree('the end-to-end run', { variable: 'VESKOR_E2E_RUN', mark });
const left = run.members();
const fromTests = left.filter((pid) => run.environ(pid).some((entry) => entry.startsWith('VESKOR_E2E_TREE=')));
if (left.length > 0) console.error(`ending what the run left running: ${run.describe(left)}`);
await run.end({ grace: 0, term: 10000, kill: 10000 });
if (fromTests.length > 0) {
  console.error(`the tests left processes running after their files ended: ${fromTests.join(', ')}`);
  process.exitCode = 1;
}
